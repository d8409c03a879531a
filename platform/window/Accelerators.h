#pragma once
// Accelerator tables: key combinations that become WM_COMMAND. The program has one, resource
// 113: Esc and Alt+X give 40006, F2 gives 40002, Alt+Enter gives 40003.
#include "platform/window/MessageQueue.h"
#include "platform/window/WinTypes.h"

/// Resource id of the program's accelerator table.
constexpr int IDR_ACCELERATORS = 113;

/// Loads a built-in accelerator table; null for an id the program does not have.
HACCEL LoadAcceleratorsA(HINSTANCE instance, int resourceId);
/// When the message is a key-down (WM_KEYDOWN or WM_SYSKEYDOWN, repeats included) matching an
/// entry of the table, sends WM_COMMAND (low word the command, high word 1) to the window and
/// returns non-zero: the key message is consumed and must not be dispatched. Otherwise 0.
/// Alt comes from the message (bit 29 of lParam); Shift and Control from GetAsyncKeyState; an
/// entry matches only when all three are as it asks.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message);
/// Makes virtualKey, without modifiers, give command in the built-in table in place of the key its
/// unmodified entry had (the player's keys: F2 may become another key). Entries with modifiers
/// and other tables are left alone. The table is the process's: every later translation sees it.
void SetAcceleratorKey(HACCEL table, WORD command, int virtualKey);
/// Releases a loaded table; built-in tables need no release, so this only checks the handle.
BOOL DestroyAcceleratorTable(HACCEL table);
