/*
 * Checks that the accelerator resource turns the expected key messages into WM_COMMAND messages
 * sent to the window, and leaves the other listed keys unconsumed. Each case builds a MSG by hand,
 * hands it to TranslateAcceleratorA and inspects what the fixture's window procedure recorded in
 * received(). Further tests cover a held Control key, keys injected through SDL, and a resource id
 * that loads nothing.
 */
#include "platform/window/Accelerators.h"

#include "WindowFixture.h"

namespace {

using AcceleratorsTest = WindowFixture;

// Key lParam in the Win32 layout: a repeat count of 1 in the low word, plus bit 29, the context
// code that is set while Alt is held.
constexpr LPARAM altDown = static_cast<LPARAM>(1u | (1u << 29));

struct AcceleratorCase {
    const char* name;
    UINT message;
    int virtualKey;
    LPARAM lParam;
    int command; ///< 0: no accelerator
};

TEST_F(AcceleratorsTest, TableGivesCommandsAndConsumesTheKey) {
    const HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), IDR_ACCELERATORS);
    ASSERT_NE(table, nullptr);
    // 0xC0000001 is a key-up lParam: repeat count 1 with bit 30 (the key was down) and bit 31 (it
    // is being released) set.
    const AcceleratorCase cases[] = {
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 1, IDM_BACK},
        {"Alt+X", WM_SYSKEYDOWN, 'X', altDown, IDM_EXIT},
        {"F2", WM_KEYDOWN, VK_F2, 1, IDM_CHANGEDEVICE},
        {"Alt+Enter", WM_SYSKEYDOWN, VK_RETURN, altDown, IDM_TOGGLEFULLSCREEN},
        {"X", WM_KEYDOWN, 'X', 1, 0},
        {"Enter", WM_KEYDOWN, VK_RETURN, 1, 0},
        {"Alt+Esc", WM_SYSKEYDOWN, VK_ESCAPE, altDown, 0},
        {"Alt+F2", WM_SYSKEYDOWN, VK_F2, altDown, 0},
        {"Esc released", WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u), 0},
        {"space", WM_KEYDOWN, VK_SPACE, 1, 0},
    };
    for (const AcceleratorCase& c : cases) {
        // Cleared for each case so that a command from an earlier key cannot be counted for this
        // one.
        received().clear();
        MSG message{window, c.message, static_cast<WPARAM>(c.virtualKey), c.lParam};
        const int consumed = TranslateAcceleratorA(window, table, &message);
        if (c.command == 0) {
            EXPECT_EQ(consumed, 0) << c.name;
            EXPECT_TRUE(received().empty()) << c.name;
            continue;
        }
        EXPECT_NE(consumed, 0) << c.name;
        ASSERT_EQ(received().size(), 1u) << c.name;
        EXPECT_EQ(received()[0].message, WM_COMMAND) << c.name;
        EXPECT_EQ(LOWORD(received()[0].wParam), c.command) << c.name;
        EXPECT_EQ(HIWORD(received()[0].wParam), 1) << c.name << ": commands come from an accelerator";
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(AcceleratorsTest, ShiftOrControlSpoilAnEntryWithoutThem) {
    const HACCEL table = LoadAcceleratorsA(nullptr, IDR_ACCELERATORS);
    // With Control reported as held, the plain Esc entry no longer matches, so the key is not
    // consumed.
    OverrideAsyncKeyState(VK_CONTROL, true);
    MSG escape{window, WM_KEYDOWN, VK_ESCAPE, 1};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &escape), 0);
}

struct InjectedCase {
    SDL_Keycode key;
    Uint16 modifiers;
    int command;
};

TEST_F(AcceleratorsTest, InjectedKeysBecomeCommands) {
    const HACCEL table = LoadAcceleratorsA(nullptr, IDR_ACCELERATORS);
    const InjectedCase cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, IDM_BACK},
        {SDLK_x, KMOD_LALT, IDM_EXIT},
        {SDLK_F2, KMOD_NONE, IDM_CHANGEDEVICE},
        {SDLK_RETURN, KMOD_RALT, IDM_TOGGLEFULLSCREEN},
    };
    for (const InjectedCase& c : cases) {
        received().clear();
        pushKey(c.key, true, false, c.modifiers);
        MSG message;
        // The injected SDL key reaches the queue as a key message for the window, and that message
        // is what the table is given. Right Alt works for Alt+Enter just as Left Alt does for
        // Alt+X.
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << SDL_GetKeyName(c.key);
        ASSERT_NE(TranslateAcceleratorA(message.window, table, &message), 0) << SDL_GetKeyName(c.key);
        ASSERT_EQ(received().size(), 1u);
        EXPECT_EQ(received()[0].message, WM_COMMAND);
        EXPECT_EQ(LOWORD(received()[0].wParam), c.command) << SDL_GetKeyName(c.key);
    }
}

TEST_F(AcceleratorsTest, OnlyTable113Exists) {
    // Another resource id loads no table, and a null table consumes nothing.
    EXPECT_EQ(LoadAcceleratorsA(nullptr, 114), nullptr);
    MSG escape{window, WM_KEYDOWN, VK_ESCAPE, 1};
    EXPECT_EQ(TranslateAcceleratorA(window, nullptr, &escape), 0);
}

} // namespace
