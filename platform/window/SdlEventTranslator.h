#pragma once
// Turns SDL events into window messages with the Win32 meanings.
#include "platform/window/WinTypes.h"

/// Translation of SDL's events into the message queue, and the mouse state it follows.
///
/// Keys become WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held without Control)
/// with the virtual key in wParam and, in lParam, a repeat count of 1, the scan code in bits
/// 16-23, Alt in bit 29, bit 30 on auto-repeats and releases, bit 31 on releases. Buttons and
/// moves carry client coordinates in lParam and MK_* flags in wParam; the wheel carries 120 per
/// notch in the high word of wParam and screen coordinates in lParam; every button press and
/// move is preceded by WM_SETCURSOR. A size change made by the user arrives as
/// WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE; one made by the program, or by minimising,
/// maximising or restoring, as WM_SIZE alone with the SIZE_* state. Closing gives WM_CLOSE,
/// exposure WM_PAINT (one queued at a time per window), moving WM_MOVE. SDL's quit request and
/// a signal routed by RouteQuitSignalsToWindows give WM_CLOSE to every window. Game controller
/// events go to Gamepads.
///
/// A window that loses the keyboard focus gets no release of what was held in it, as in Win32:
/// SDL lets go of every held key when the focus leaves (and some SDL versions of every held
/// button), but those releases did not happen in the window, so they give no WM_KEYUP,
/// WM_SYSKEYUP or WM_*BUTTONUP. They are told apart as the releases SDL reports right next to the
/// focus loss in one pump (so a real release in the same pump, within a frame of the loss, goes
/// too). A key held across the loss stays down for whoever follows the messages until it is
/// pressed and released in the window again; a button release SDL reports apart from the focus
/// loss (the pointer over the window) still gives its WM_*BUTTONUP. Keyboard.h says what
/// GetAsyncKeyState reads meanwhile.
class SdlEventTranslator {
public:
    /// Moves every pending SDL event into the message queue (nothing before SDL's events are
    /// initialised), after WM_CLOSE to every window for a routed quit signal.
    static void pump();
    /// Pushes an SDL event that wakes a thread waiting in SDL_WaitEvent; translates to nothing.
    static void pushWakeup();
    /// The window the mouse was last seen over and the position inside it; false when the mouse
    /// has not been seen over a live window.
    static bool lastMouse(HWND* window, POINT* client);
    /// Records where the mouse is (the program moved it).
    static void setLastMouse(HWND window, POINT client);
    /// Forgets a window that is being destroyed.
    static void forgetWindow(HWND window);
};
