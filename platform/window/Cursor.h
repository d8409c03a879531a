#pragma once
// Cursors, icons and the mouse. The program's images are built in: the arrow cursor (the class
// cursor of its windows, a 32 by 32 monochrome image with its hot spot at (0, 0)) and icon 101.
// GetIconInfo hands out an image as Win32 does, so code that converts a cursor into a device
// cursor reads the bits it expects.
#include "platform/window/CursorImage.h"
#include "platform/window/DibBitmap.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

// Resource ids of the built-in images.
constexpr int IDC_ARROW = 32512;
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_WINLOGO = 32517;
/// The program's own icon.
constexpr int IDI_OLMADRA = 101;

/// Record filled by GetIconInfo.
struct ICONINFO {
    BOOL fIcon = FALSE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;  ///< monochrome: AND mask on top, XOR image below
    HBITMAP hbmColor = nullptr; ///< null for a monochrome image
};

/// Record filled by GetObjectA for a bitmap.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

/// Loads a built-in cursor (IDC_ARROW); null for any other id.
HCURSOR LoadCursorA(HINSTANCE instance, int resourceId);
/// Loads a built-in icon (IDI_OLMADRA, IDI_APPLICATION, IDI_WINLOGO); null for any other id.
HICON LoadIconA(HINSTANCE instance, int resourceId);
/// Fills the record with copies of the image's bitmaps and its hot spot. The caller deletes the
/// bitmaps with DeleteObject. FALSE for a null image or record.
BOOL GetIconInfo(HICON image, ICONINFO* info);
/// Fills a BITMAP (size must be at least sizeof(BITMAP)) for a bitmap: 32 bits per pixel, one
/// plane. Returns the bytes written, 0 on failure.
int GetObjectA(HBITMAP bitmap, int size, void* out);
/// Copies lines of a bitmap, starting at startScan rows from the bottom, into bits as 32-bit
/// pixels 0x00RRGGBB, bottom-up. Returns the number of lines copied, 0 on failure.
int GetDIBits(HBITMAP bitmap, UINT startScan, UINT lines, std::uint32_t* bits);
/// Deletes a bitmap handed out by GetIconInfo. FALSE for null.
BOOL DeleteObject(HBITMAP bitmap);

/// Makes the image the mouse cursor and shows it; null hides the cursor. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
/// Cursor position in screen coordinates (window position plus the position inside it).
BOOL GetCursorPos(POINT* point);
/// Moves the cursor to a point in screen coordinates (inside the window that has the mouse).
BOOL SetCursorPos(int x, int y);
/// Confines the cursor to a rectangle in screen coordinates within the foreground window; null
/// frees it.
BOOL ClipCursor(const RECT* rect);
/// Sends mouse input to the window even outside it; returns the window that had the capture.
HWND SetCapture(HWND window);
/// Ends the capture. TRUE even when there was none.
BOOL ReleaseCapture();
/// The window holding the capture; null when none does.
HWND GetCapture();
