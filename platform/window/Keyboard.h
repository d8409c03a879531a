#pragma once
// Key polling. Key states come from SDL's keyboard state, which changes when events are pumped
// (PeekMessageA, GetMessageA). Tests and recorded input override single keys.
//
// A key held when the window loses the keyboard focus reads as up from the focus loss on, although
// the window got its WM_KEYDOWN and never gets a WM_KEYUP for it (SdlEventTranslator.h): SDL
// clears its keyboard state then and cannot see keys pressed or released elsewhere. Reading it as
// held would leave it held for good whenever it is released outside the window (a held stone key
// would pin the selection). Pressing it again in the window makes it read as held, with a new
// WM_KEYDOWN. Mouse buttons read SDL's mouse state, which follows the releases SDL sees.
#include "platform/window/WinTypes.h"

/// Bit set in GetAsyncKeyState's result while the key is held.
constexpr SHORT KEY_HELD = static_cast<SHORT>(0x8000);

/// 0x8000 (negative as a SHORT) while the virtual key is held, else 0. Mouse buttons VK_LBUTTON,
/// VK_RBUTTON and VK_MBUTTON read the mouse. An override of the key decides instead.
SHORT GetAsyncKeyState(int virtualKey);
/// Makes GetAsyncKeyState report the key as held or as up, whatever the keyboard does.
void OverrideAsyncKeyState(int virtualKey, bool held);
/// Drops every override; the keyboard decides again.
void ClearAsyncKeyStateOverrides();
