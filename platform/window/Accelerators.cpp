/*
 * Implements the accelerator calls over one static table. LoadAcceleratorsA hands out the address
 * of gameTable as the handle. TranslateAcceleratorA scans its entries for an exact key and
 * modifier match and turns that match into WM_COMMAND. SetAcceleratorKey rewrites the key of
 * unmodified entries in place, and DestroyAcceleratorTable only compares the handle. No table is
 * ever allocated, so a handle is only usable when it equals &gameTable.
 */
#include "platform/window/Accelerators.h"

#include "platform/window/Keyboard.h"

/// A table of accelerators: key, modifiers asked for, command.
struct AcceleratorTable {
    struct Entry {
        int virtualKey;
        bool alt;
        bool control;
        bool shift;
        WORD command;
    };
    const Entry* entries;
    int count;
};

namespace {

/// The game's table; the key of an unmodified entry may be changed (SetAcceleratorKey).
AcceleratorTable::Entry gameEntries[] = {
    {VK_ESCAPE, false, false, false, IDM_BACK},
    {'X', true, false, false, IDM_EXIT},
    {VK_F2, false, false, false, IDM_CHANGEDEVICE},
    {VK_RETURN, true, false, false, IDM_TOGGLEFULLSCREEN},
};

// The count comes from the array size, four here, so adding an entry needs no other change.
const AcceleratorTable gameTable{gameEntries, sizeof(gameEntries) / sizeof(gameEntries[0])};

} // namespace

HACCEL LoadAcceleratorsA(HINSTANCE, int resourceId) {
    return resourceId == IDR_ACCELERATORS ? &gameTable : nullptr;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message) {
    if (table == nullptr || message == nullptr || window == nullptr ||
        (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) {
        return 0;
    }
    // Alt is taken from the message, so it reflects the key-down itself. Control and Shift are
    // polled below, and any non-zero state counts as held.
    const bool alt = (static_cast<std::uint32_t>(message->lParam) & (1u << 29)) != 0;
    const bool control = GetAsyncKeyState(VK_CONTROL) != 0;
    const bool shift = GetAsyncKeyState(VK_SHIFT) != 0;
    for (int i = 0; i < table->count; ++i) {
        const AcceleratorTable::Entry& entry = table->entries[i];
        // All three modifiers must match exactly, so Shift+Escape does not give IDM_BACK.
        if (static_cast<WPARAM>(entry.virtualKey) == message->wParam && entry.alt == alt &&
            entry.control == control && entry.shift == shift) {
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.command, 1), 0);
            return 1;
        }
    }
    return 0;
}

void SetAcceleratorKey(HACCEL table, WORD command, int virtualKey) {
    if (table != &gameTable) {
        return;
    }
    for (AcceleratorTable::Entry& entry : gameEntries) {
        // Only plain entries are rebound. Alt+X keeps its key even when IDM_EXIT is given a plain
        // key elsewhere.
        if (entry.command == command && !entry.alt && !entry.control && !entry.shift) {
            entry.virtualKey = virtualKey;
        }
    }
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return table == &gameTable ? TRUE : FALSE;
}
