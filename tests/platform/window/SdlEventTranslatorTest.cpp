/*
 * Tests how SDL events become window messages: the fixture pushes SDL events, and takeAll returns
 * the messages they were translated into, in order. Keys become virtual keys with Win32-style
 * lParam bits, Alt turns them into system keys, and releases that SDL makes up when the window
 * loses focus are dropped. Mouse buttons, moves and the wheel carry client coordinates and button
 * flags. Window events become size, paint and close messages, and a quit request becomes a close.
 */
#include "platform/window/SdlEventTranslator.h"

#include "WindowFixture.h"

namespace {

using SdlEventTranslatorTest = WindowFixture;

// Bits of a key message's lParam: bit 29 is set while Alt is held, bit 30 when the key was already
// down, and bit 31 on release.
constexpr std::uint32_t altBit = 1u << 29;
constexpr std::uint32_t repeatBit = 1u << 30;
constexpr std::uint32_t releaseBit = 1u << 31;

// Reinterprets lParam's low 32 bits, so the flags can be masked as unsigned values.
std::uint32_t bits(LPARAM lParam) {
    return static_cast<std::uint32_t>(lParam);
}

struct KeyCase {
    SDL_Keycode key;
    int virtualKey;
};

TEST_F(SdlEventTranslatorTest, KeysBecomeVirtualKeys) {
    // Letters map to upper-case virtual keys and digits to themselves. Return and keypad Enter
    // both give VK_RETURN, and left Shift and right Control give the generic VK_SHIFT and
    // VK_CONTROL.
    const KeyCase cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_1, '1'},
        {SDLK_5, '5'},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_HOME, VK_HOME},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_F2, VK_F2},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_KP_4, VK_NUMPAD4},
        {SDLK_KP_9, VK_NUMPAD9},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
    };
    // Each key is pressed and released on its own, so exactly one down and one up come out.
    for (const KeyCase& c : cases) {
        pushKey(c.key, true);
        pushKey(c.key, false);
        const std::vector<Message> messages = takeAll();
        ASSERT_EQ(messages.size(), 2u) << SDL_GetKeyName(c.key);
        EXPECT_EQ(messages[0].message, WM_KEYDOWN) << SDL_GetKeyName(c.key);
        EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(c.virtualKey)) << SDL_GetKeyName(c.key);
        EXPECT_EQ(messages[0].window, window);
        EXPECT_EQ(messages[1].message, WM_KEYUP) << SDL_GetKeyName(c.key);
        EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(c.virtualKey)) << SDL_GetKeyName(c.key);
    }
}

TEST_F(SdlEventTranslatorTest, KeyParameterBitsMarkRepeatAndRelease) {
    pushKey(SDLK_SPACE, true);
    // The third argument marks the press as an auto-repeat.
    pushKey(SDLK_SPACE, true, true);
    pushKey(SDLK_SPACE, false);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 3u);
    // Example: a first press has 1 in the low word of lParam and neither flag set, the repeat has
    // bit 30 only, and the release has both bits 30 and 31, as a Win32 key-up does.
    EXPECT_EQ(bits(messages[0].lParam) & 0xFFFF, 1u) << "repeat count";
    EXPECT_EQ(bits(messages[0].lParam) & (repeatBit | releaseBit), 0u);
    EXPECT_EQ(messages[1].message, WM_KEYDOWN);
    EXPECT_EQ(bits(messages[1].lParam) & (repeatBit | releaseBit), repeatBit);
    EXPECT_EQ(bits(messages[2].lParam) & (repeatBit | releaseBit), repeatBit | releaseBit);
}

TEST_F(SdlEventTranslatorTest, KeysWhileAltIsHeldAreSystemKeys) {
    // The modifier argument tells the translator that Alt is held. The Alt press itself becomes
    // WM_SYSKEYDOWN with VK_MENU, and Return with Alt becomes a system key carrying bit 29, both
    // down and up.
    pushKey(SDLK_LALT, true, false, KMOD_LALT);
    pushKey(SDLK_RETURN, true, false, KMOD_LALT);
    pushKey(SDLK_RETURN, false, false, KMOD_LALT);
    pushKey(SDLK_x, true, false, KMOD_LALT | KMOD_LCTRL);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(messages[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_NE(bits(messages[1].lParam) & altBit, 0u);
    EXPECT_EQ(messages[2].message, WM_SYSKEYUP);
    EXPECT_EQ(messages[3].message, WM_KEYDOWN) << "Alt with Control is not a system key";
}

/// Input events of the focus cases below, as SDL queues them for the test window.
enum class Input { SpaceDown, SpaceUp, AltUp, RightUp, Move, FocusLost, FocusGained };

struct FocusCase {
    const char* name;
    std::vector<std::vector<Input>> pumps; ///< events pushed before each round of taking messages
    std::vector<UINT> expected;            ///< the key and button messages that come out, in order
};

TEST_F(SdlEventTranslatorTest, ReleasesMadeUpByAFocusLossGiveNoMessage) {
    using enum Input;
    // A release in the same pump as a focus loss is dropped when it sits right next to the loss,
    // on either side. One from an earlier pump, one with another event between it and the loss, or
    // a button released in a later pump comes through. Once focus returns, new presses and
    // releases come through again, even within the same pump.
    const FocusCase cases[] = {
        {"no focus loss", {{SpaceUp, AltUp, RightUp}}, {WM_KEYUP, WM_SYSKEYUP, WM_RBUTTONUP}},
        {"releases, then the focus loss (SDL's order)", {{SpaceUp, AltUp, RightUp, FocusLost}}, {}},
        {"the focus loss, then releases", {{FocusLost, SpaceUp, AltUp, RightUp}}, {}},
        {"a release one pump before the focus loss", {{SpaceUp}, {AltUp, FocusLost}}, {WM_KEYUP}},
        {"a release apart from the focus loss", {{SpaceUp, Move, AltUp, FocusLost}}, {WM_KEYUP}},
        {"a button released over the window later", {{SpaceUp, FocusLost}, {RightUp}}, {WM_RBUTTONUP}},
        {"the key pressed again after the focus came back",
         {{SpaceUp, FocusLost}, {FocusGained, SpaceDown, SpaceUp}},
         {WM_KEYDOWN, WM_KEYUP}},
        {"loss and return in one pump",
         {{SpaceUp, FocusLost, FocusGained, SpaceDown, SpaceUp}},
         {WM_KEYDOWN, WM_KEYUP}},
    };
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    // Keys go through pushKey and focus changes through pushWindowEvent, and both return early;
    // the mouse cases fill event and fall through to SDL_PushEvent.
    auto push = [&](Input input) {
        SDL_Event event{};
        switch (input) {
        case SpaceDown:
        case SpaceUp:
            pushKey(SDLK_SPACE, input == SpaceDown);
            return;
        case AltUp:
            pushKey(SDLK_LALT, false);
            return;
        case RightUp:
            event.button =
                SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 0, id, 0, SDL_BUTTON_RIGHT, SDL_RELEASED, 1, 0, 5, 5};
            break;
        case Move:
            // Motion to (6, 5), one pixel to the right, with the right button still held.
            event.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, id, 0, SDL_BUTTON_RMASK, 6, 5, 1, 0};
            break;
        case FocusLost:
        case FocusGained:
            pushWindowEvent(input == FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED);
            return;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    for (const FocusCase& c : cases) {
        // Space, Alt and the right button are held in the window when the case starts.
        pushKey(SDLK_SPACE, true);
        pushKey(SDLK_LALT, true);
        SDL_Event down{};
        down.button =
            SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id, 0, SDL_BUTTON_RIGHT, SDL_PRESSED, 1, 0, 5, 5};
        ASSERT_EQ(SDL_PushEvent(&down), 1);
        // The space and Alt presses give two key messages, and the button press gives WM_SETCURSOR
        // followed by WM_RBUTTONDOWN.
        ASSERT_EQ(takeAll().size(), 4u) << c.name;

        std::vector<UINT> keysAndButtons;
        for (const std::vector<Input>& pump : c.pumps) {
            for (Input input : pump) {
                push(input);
            }
            for (const Message& message : takeAll()) {
                // Cursor and move messages are left out, so only key and button messages are
                // compared.
                if (message.message != WM_SETCURSOR && message.message != WM_MOUSEMOVE) {
                    keysAndButtons.push_back(message.message);
                }
            }
        }
        EXPECT_EQ(keysAndButtons, c.expected) << c.name;
    }
}

TEST_F(SdlEventTranslatorTest, MouseWheelCarries120PerNotch) {
    for (int notches : {1, -2}) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(window->sdlWindow());
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        const std::vector<Message> messages = takeAll();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
        // WHEEL_DELTA is 120 per notch, so 1 notch gives 120 and -2 notches give -240; dividing by
        // 120 recovers the count.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[0].wParam), notches * WHEEL_DELTA);
        EXPECT_EQ(notches * WHEEL_DELTA / 120, notches);
    }
}

TEST_F(SdlEventTranslatorTest, FlippedWheelIsTurnedBack) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(window->sdlWindow());
    event.wheel.y = 1;
    // A flipped wheel has its sign turned back, so y = 1 arrives as -120.
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[0].wParam), -WHEEL_DELTA);
}

TEST_F(SdlEventTranslatorTest, ButtonsAndMovesCarryClientCoordinatesAndFlags) {
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button =
        SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, id, 0, SDL_BUTTON_RIGHT, SDL_PRESSED, 1, 0, 30, 40};
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    // Moves to (35, 38) with the right button still held, a step of (5, -2).
    move.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, id, 0, SDL_BUTTON_RMASK, 35, 38, 5, -2};
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button =
        SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 0, id, 0, SDL_BUTTON_RIGHT, SDL_RELEASED, 1, 0, 35, 38};
    for (SDL_Event* event : {&down, &move, &up}) {
        ASSERT_EQ(SDL_PushEvent(event), 1);
    }
    const std::vector<Message> messages = takeAll();
    // Three SDL events give five messages: the press and the move are each preceded by
    // WM_SETCURSOR, but the release is not.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].message, WM_SETCURSOR);
    // WM_SETCURSOR's lParam holds HTCLIENT in the low word and the mouse message that follows in
    // the high word.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(messages[0].lParam)), HTCLIENT);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(messages[0].lParam)), WM_RBUTTONDOWN);
    EXPECT_EQ(messages[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(messages[1].wParam & MK_RBUTTON, MK_RBUTTON);
    EXPECT_EQ(GET_X_LPARAM(messages[1].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(messages[1].lParam), 40);
    EXPECT_EQ(messages[2].message, WM_SETCURSOR);
    EXPECT_EQ(messages[3].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[3].wParam & MK_RBUTTON, MK_RBUTTON);
    EXPECT_EQ(GET_X_LPARAM(messages[3].lParam), 35);
    EXPECT_EQ(GET_Y_LPARAM(messages[3].lParam), 38);
    EXPECT_EQ(messages[4].message, WM_RBUTTONUP);
    // The button flags describe the state after the event, so the release no longer carries
    // MK_RBUTTON.
    EXPECT_EQ(messages[4].wParam & MK_RBUTTON, 0u);

    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    // GetCursorPos gives screen coordinates; converting back yields the client position of the
    // last event.
    ASSERT_TRUE(ScreenToClient(window, &cursor));
    EXPECT_EQ(cursor, (POINT{35, 38})) << "GetCursorPos follows the last mouse position";
}

TEST_F(SdlEventTranslatorTest, DraggedSizeArrivesAsSizeMove) {
    // SIZE_CHANGED followed by RESIZED is read as a drag and arrives as one WM_SIZE between
    // WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE.
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    pushWindowEvent(SDL_WINDOWEVENT_RESIZED, 640, 480);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_ENTERSIZEMOVE);
    EXPECT_EQ(messages[1].message, WM_SIZE);
    EXPECT_EQ(messages[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(messages[1].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(messages[2].message, WM_EXITSIZEMOVE);
}

TEST_F(SdlEventTranslatorTest, ProgramSizeArrivesAsSizeAlone) {
    // SWP_NOMOVE keeps the position. A size set by the program brings a single WM_SIZE with no
    // size-move pair, and its lParam packs the new size as MAKELPARAM(width, height).
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 400, 300, SWP_NOMOVE);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_SIZE);
    EXPECT_EQ(messages[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(messages[0].lParam, MAKELPARAM(400, 300));
}

TEST_F(SdlEventTranslatorTest, MinimiseAndRestoreArriveAsSizeStates) {
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].wParam, SIZE_MINIMIZED);
    // Minimising reports no size, while restoring reports the client size.
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(messages[1].wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(messages[2].wParam, SIZE_RESTORED);
    EXPECT_EQ(messages[2].lParam, MAKELPARAM(clientWidth, clientHeight));
}

TEST_F(SdlEventTranslatorTest, CloseAndExposureBecomeCloseAndOnePaint) {
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    // Two exposures in one pump collapse into one WM_PAINT, which is queued ahead of the WM_CLOSE.
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_PAINT);
    EXPECT_EQ(messages[1].message, WM_CLOSE);
    EXPECT_EQ(messages[1].window, window);
}

TEST_F(SdlEventTranslatorTest, QuitRequestClosesEveryWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit request reaches the window as WM_CLOSE, not as WM_QUIT.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    const std::vector<Message> messages = takeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_CLOSE);
    EXPECT_EQ(messages[0].window, window);
}

} // namespace
