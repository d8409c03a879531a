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
/// exposure WM_PAINT (one queued at a time per window), moving WM_MOVE. SDL's quit request
/// (an interrupt signal) gives WM_CLOSE to every window.
class SdlEventTranslator {
public:
    /// Moves every pending SDL event into the message queue. Does nothing before SDL's events
    /// are initialised.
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
