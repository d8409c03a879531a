/*
 * Replays a scripted input file as window messages. Each frame, InjectFrame pushes the messages of
 * all events due by that frame into the message queue and remembers the input ones. Admit then
 * checks messages as they come out of the queue: it passes non-input messages, injected input in
 * order, and one character message after an admitted key-down. It refuses any other input. From
 * construction to destruction, the async key state of every key is overridden from the script.
 * Held keys, mouse position and button flags persist between events, so each message's wParam and
 * lParam reflect earlier events.
 */
#include "replay/InputPlayer.h"

#include "platform/window/Keyboard.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <utility>

namespace {

// Uses the Win32 numbering, in which keyboard messages from WM_KEYDOWN to WM_SYSCHAR and mouse
// messages from WM_MOUSEMOVE to WM_MOUSEWHEEL form contiguous ranges.
bool isInputMessage(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

bool isCharacterMessage(UINT message) {
    return message == WM_CHAR || message == WM_SYSCHAR;
}

bool sameMessage(const Message& a, const Message& b) {
    return a.window == b.window && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

/// Virtual keys run from 1 to 254; the script decides all of them.
void overrideEveryKey() {
    for (int key = 1; key < 255; ++key) {
        OverrideAsyncKeyState(key, false);
    }
}

/// The mouse button flag and virtual key of a button action; 0, 0 for other actions.
std::pair<WPARAM, int> buttonOf(InputAction action) {
    switch (action) {
    case InputAction::LeftDown:
    case InputAction::LeftUp:
        return {MK_LBUTTON, VK_LBUTTON};
    case InputAction::RightDown:
    case InputAction::RightUp:
        return {MK_RBUTTON, VK_RBUTTON};
    case InputAction::MiddleDown:
    case InputAction::MiddleUp:
        return {MK_MBUTTON, VK_MBUTTON};
    default:
        return {0, 0};
    }
}

UINT buttonMessage(InputAction action) {
    switch (action) {
    case InputAction::LeftDown:
        return WM_LBUTTONDOWN;
    case InputAction::LeftUp:
        return WM_LBUTTONUP;
    case InputAction::RightDown:
        return WM_RBUTTONDOWN;
    case InputAction::RightUp:
        return WM_RBUTTONUP;
    case InputAction::MiddleDown:
        return WM_MBUTTONDOWN;
    default:
        // Reached only with button actions, so the default stands for MiddleUp.
        return WM_MBUTTONUP;
    }
}

bool isButtonDown(InputAction action) {
    return action == InputAction::LeftDown || action == InputAction::RightDown ||
           action == InputAction::MiddleDown;
}

} // namespace

InputPlayer::InputPlayer(InputScript played) : script(std::move(played)) {
    overrideEveryKey();
}

InputPlayer::~InputPlayer() {
    ClearAsyncKeyStateOverrides();
}

// The frame of the final event in the script, or 0 for an empty script.
std::uint32_t InputPlayer::LastFrame() const {
    return script.Events().empty() ? 0 : script.Events().back().frame;
}

void InputPlayer::InjectFrame(std::uint32_t frame, HWND window) {
    const std::vector<InputEvent>& events = script.Events();
    // The next index persists between calls, so each event is pushed once. Events whose frame was
    // skipped are pushed on the next call with a larger frame.
    while (next < events.size() && events[next].frame <= frame) {
        const Message message = MessageFor(events[next], window);
        // Close gives WM_CLOSE, which is not input, so it is queued but not remembered, and Admit
        // passes it.
        if (isInputMessage(message.message)) {
            queued.push_back(message);
        }
        MessageQueue::instance().push(message);
        ++next;
    }
}

bool InputPlayer::Admit(const Message& message) {
    if (!isInputMessage(message.message)) {
        return true;
    }
    if (isCharacterMessage(message.message)) {
        // A character message is admitted only directly after an admitted key-down, and only once.
        const bool admitted = characterDue;
        characterDue = false;
        return admitted;
    }
    characterDue = false;
    // A queued key-down the accelerator table turned into a command never comes here: skip it.
    const auto match = std::find_if(queued.begin(), queued.end(),
                                    [&](const Message& own) { return sameMessage(own, message); });
    if (match == queued.end()) {
        return false;
    }
    // Remembered messages before the match are dropped along with it. With [down A, up A]
    // remembered and up A arriving, both are removed and up A is admitted.
    queued.erase(queued.begin(), match + 1);
    characterDue = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    return true;
}

void InputPlayer::PressKey(int virtualKey, bool down) {
    if (down) {
        heldKeys.insert(virtualKey);
    } else {
        heldKeys.erase(virtualKey);
    }
    OverrideAsyncKeyState(virtualKey, down);
}

Message InputPlayer::MessageFor(const InputEvent& event, HWND window) {
    if (event.action == InputAction::Close) {
        return Message{window, WM_CLOSE, 0, 0};
    }
    if (event.action == InputAction::KeyDown || event.action == InputAction::KeyUp) {
        const bool down = event.action == InputAction::KeyDown;
        // Alt is taken from state before this event, so releasing Alt itself still counts as held
        // and gives WM_SYSKEYUP.
        const bool alt = heldKeys.count(VK_MENU) != 0 || event.key == VK_MENU;
        const bool wasDown = heldKeys.count(event.key) != 0;
        // Key-message lParam: repeat count 1, bit 29 alt held, bit 30 key was down, bit 31 key up.
        std::uint32_t bits = 1u;
        if (alt) {
            bits |= 1u << 29;
        }
        // Bits are built before PressKey, so wasDown is the state before the event. A second
        // KeyDown of a held key sets bit 30, and a plain key-up gives 0xC0000001.
        if (wasDown || !down) {
            bits |= 1u << 30;
        }
        if (!down) {
            bits |= 1u << 31;
        }
        PressKey(event.key, down);
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        return Message{window, message, static_cast<WPARAM>(event.key), static_cast<LPARAM>(bits)};
    }
    if (event.action == InputAction::Wheel) {
        // Wheel messages carry screen coordinates, so the last client position is converted.
        // Without a window it stays in client coordinates.
        POINT screen{mouseX, mouseY};
        if (window != nullptr) {
            ClientToScreen(window, &screen);
        }
        return Message{window, WM_MOUSEWHEEL,
                       MAKEWPARAM(static_cast<int>(buttons), event.notches * WHEEL_DELTA),
                       MAKELPARAM(screen.x, screen.y)};
    }
    mouseX = event.x;
    mouseY = event.y;
    UINT message = WM_MOUSEMOVE;
    if (event.action != InputAction::Move) {
        const auto [flag, virtualKey] = buttonOf(event.action);
        const bool down = isButtonDown(event.action);
        // Flags update before the message is built, so LeftDown carries MK_LBUTTON and LeftUp no
        // longer does.
        buttons = down ? (buttons | flag) : (buttons & ~flag);
        PressKey(virtualKey, down);
        message = buttonMessage(event.action);
    }
    return Message{window, message, buttons, MAKELPARAM(event.x, event.y)};
}
