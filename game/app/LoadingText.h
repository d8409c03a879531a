#pragma once
// The text a window shows while the device and the scene are being created.
#include "platform/window/WinTypes.h"

/// Paints text in black, centred on one line, on the white client area of the window, at once
/// (what DrawTextA with DT_SINGLELINE | DT_VCENTER | DT_CENTER does on the window's device
/// context). Returns false, with the reason on standard error, when the window cannot be painted
/// or no typeface opens; nothing else changes then.
bool PaintLoadingText(HWND window, const char* text);
