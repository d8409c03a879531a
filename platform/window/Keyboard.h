#pragma once
// Key polling. Key states come from SDL's keyboard state, which changes when events are pumped
// (PeekMessageA, GetMessageA). Tests and recorded input override single keys.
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
