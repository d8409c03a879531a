#pragma once
// The scalar types, rectangles and handles of the Win32 surface our window layer offers. The
// aliases are the same types wherever another of our headers repeats them, so they coexist.
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using BOOL = int;
using ATOM = std::uint16_t;
using ULONG_PTR = std::uintptr_t;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/// Rectangle in pixels; right and bottom are exclusive.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    bool operator==(const RECT&) const = default;
};

/// Point in pixels.
struct POINT {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const POINT&) const = default;
};

/// Width and height in pixels.
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    bool operator==(const SIZE&) const = default;
};

class Window;
/// Handle of a window of ours; null when there is none.
using HWND = Window*;

struct ModuleHandle;
/// The program's module. Resources (icon 101, accelerators 113, the arrow cursor) are built into
/// the program, so every module handle, null included, finds them.
using HINSTANCE = ModuleHandle*;

struct MenuHandle;
/// A menu. The program has no menu resources, so menus are always null; windows only carry the
/// handle they are given.
using HMENU = MenuHandle*;

class CursorImage;
/// Icon or cursor image (Win32 uses one kind of object for both).
using HICON = const CursorImage*;
/// Cursor image; the same object kind as an icon.
using HCURSOR = HICON;

class DibBitmap;
/// A bitmap handed out by GetIconInfo; the receiver deletes it with DeleteObject.
using HBITMAP = DibBitmap*;

struct AcceleratorTable;
/// An accelerator table loaded with LoadAcceleratorsA.
using HACCEL = const AcceleratorTable*;
