#include "replay/InputRecorder.h"

#include <optional>

namespace {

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

/// The key that gives an accelerator command; 0 for other commands.
int acceleratorKey(int command) {
    switch (command) {
    case IDM_EXIT:
        return VK_ESCAPE;
    case IDM_CHANGEDEVICE:
        return VK_F2;
    case IDM_TOGGLEFULLSCREEN:
        return VK_RETURN;
    default:
        return 0;
    }
}

} // namespace

void InputRecorder::Record(std::uint32_t frame, const Message& message) {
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
        // The accelerator table turns these key-downs into commands before they are dispatched.
        if (HIWORD(message.wParam) != 1 || acceleratorKey(LOWORD(message.wParam)) == 0) {
            return;
        }
        event.action = InputAction::KeyDown;
        event.key = acceleratorKey(LOWORD(message.wParam));
        break;
    case WM_MOUSEWHEEL:
        event.action = InputAction::Wheel;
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
    // Append refuses what the file format cannot say (unnamed keys, part notches).
    script.Append(event);
}
