#pragma once
// Message boxes. A box is shown with SDL; with no display (the offscreen or dummy video driver,
// or SDL failing to show it) its caption and text go to standard error. A hook installed by
// tests sees every box instead, and nothing is shown.
#include "platform/window/WinTypes.h"

#include <functional>

// Buttons (low nibble) and icons of the type.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

/// Receives every box instead of the screen: caption, text, type; returns the button pressed.
using MessageBoxHook = std::function<int(const char* caption, const char* text, UINT type)>;

/// Shows a modal box and returns the button pressed. Null text or caption count as empty. Without
/// a display the box goes to standard error and the result is the first button (IDOK or IDYES).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
/// Installs a hook that receives every box (an empty one removes it); returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
