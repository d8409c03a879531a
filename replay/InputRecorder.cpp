/*
 * Turns the messages a game handles into InputScript events through Record, which maps key, mouse,
 * wheel and close messages directly and rebuilds accelerator commands as the key-downs that give
 * them. Add is the one path into the script: it appends and tracks whether the recorded keys hold
 * Alt, which AddAcceleratorKey reads to pick a key and to decide whether an Alt press or release
 * must come first. Once the exit command or WM_CLOSE is recorded, ended makes every later Record
 * return at once.
 */
#include "replay/InputRecorder.h"

#include <optional>

namespace {

// A nullopt tells Record to drop the message, which is how character and other unlisted messages
// are left out.
std::optional<InputAction> pointActionOf(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
        return InputAction::Move;
    case WM_LBUTTONDOWN:
        return InputAction::LeftDown;
    case WM_LBUTTONUP:
        return InputAction::LeftUp;
    case WM_RBUTTONDOWN:
        return InputAction::RightDown;
    case WM_RBUTTONUP:
        return InputAction::RightUp;
    case WM_MBUTTONDOWN:
        return InputAction::MiddleDown;
    case WM_MBUTTONUP:
        return InputAction::MiddleUp;
    default:
        return std::nullopt;
    }
}

/// The entries of the accelerator table (resource 113) as input files say them: the command, the
/// key that gives it and whether Alt is held with it.
struct AcceleratorKey {
    int command;
    int key;
    bool alt;
};

constexpr AcceleratorKey kAcceleratorKeys[] = {
    {IDM_BACK, VK_ESCAPE, false},
    {IDM_EXIT, 'X', true},
    {IDM_CHANGEDEVICE, VK_F2, false},
    {IDM_TOGGLEFULLSCREEN, VK_RETURN, true},
};

InputEvent keyEvent(std::uint32_t frame, InputAction action, int key) {
    InputEvent event;
    event.frame = frame;
    event.action = action;
    event.key = key;
    return event;
}

} // namespace

void InputRecorder::Add(const InputEvent& event) {
    // altHeld changes only for an Alt event the script accepted, so a refused event never puts it
    // out of step with what playback presses.
    if (script.Append(event) && event.key == VK_MENU) {
        if (event.action == InputAction::KeyDown) {
            altHeld = true;
        } else if (event.action == InputAction::KeyUp) {
            altHeld = false;
        }
    }
}

bool InputRecorder::AddAcceleratorKey(std::uint32_t frame, int command) {
    const AcceleratorKey* chosen = nullptr;
    for (const AcceleratorKey& entry : kAcceleratorKeys) {
        // The first entry for the command is kept unless a later one matches the current Alt
        // state, so the Alt state is left alone whenever a matching entry exists.
        if (entry.command == command && (chosen == nullptr || entry.alt == altHeld)) {
            chosen = &entry;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    // The Alt change goes in at the same frame just before the key, so playback holds Alt as the
    // chosen entry needs; only the key-down is recorded.
    if (chosen->alt != altHeld) {
        Add(keyEvent(frame, chosen->alt ? InputAction::KeyDown : InputAction::KeyUp, VK_MENU));
    }
    Add(keyEvent(frame, InputAction::KeyDown, chosen->key));
    return true;
}

void InputRecorder::Record(std::uint32_t frame, const Message& message) {
    if (ended) {
        return;
    }
    InputEvent event;
    event.frame = frame;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        event.action = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN
                           ? InputAction::KeyDown
                           : InputAction::KeyUp;
        event.key = static_cast<int>(message.wParam);
        break;
    case WM_COMMAND:
        // The accelerator table turns key-downs into commands before they are dispatched.
        if (HIWORD(message.wParam) == 1 && AddAcceleratorKey(frame, LOWORD(message.wParam))) {
            ended = LOWORD(message.wParam) == IDM_EXIT;
        }
        return;
    case WM_CLOSE:
        event.action = InputAction::Close;
        ended = true;
        break;
    case WM_MOUSEWHEEL:
        event.action = InputAction::Wheel;
        // Integer division truncates toward zero: a delta of 240 gives 2 notches, but 60 gives 0,
        // which Append refuses.
        event.notches = GET_WHEEL_DELTA_WPARAM(message.wParam) / WHEEL_DELTA;
        break;
    default:
        if (const std::optional<InputAction> action = pointActionOf(message.message)) {
            event.action = *action;
            event.x = GET_X_LPARAM(message.lParam);
            event.y = GET_Y_LPARAM(message.lParam);
        } else {
            return;
        }
    }
    Add(event);
}
