#pragma once
// The state of one control of a dialog drawn by the program itself: a drop-down list's entries
// and selection, a button's check mark, and whether the user may operate it. Dialog logic writes
// it; a view only reads it and reports the user's actions back.
#include "platform/window/Messages.h"
#include "platform/window/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

/// Sent to a dialog procedure before the dialog is first shown; wParam and lParam are 0.
constexpr UINT WM_INITDIALOG = 0x0110;
/// WM_COMMAND notification (high word of wParam) of a combo box whose selection changed.
constexpr WORD CBN_SELCHANGE = 1;
/// WM_COMMAND notification (high word of wParam) of a clicked button.
constexpr WORD BN_CLICKED = 0;

/// What a control is; decides how a view draws it and what a user's action does.
enum class ControlKind {
    ComboBox,          ///< drop-down list: pick one entry
    RadioButton,       ///< one of a group; checking it unchecks the others of its group
    DefaultPushButton, ///< pressed by Enter as well as by a click
    PushButton,
};

/// One line of a combo box: its text and the item value it carries.
struct ComboEntry {
    std::string text;
    std::uintptr_t data = 0; ///< item value; wide enough for a pointer
};

/// The live state of one control.
struct DialogControl {
    int id = 0;
    ControlKind kind = ControlKind::ComboBox;
    const char* label = "";          ///< text with its mnemonic after '&' ("&Windowed")
    const char* group = "";          ///< caption of the group box around it; empty for none
    std::vector<ComboEntry> entries; ///< combo boxes only
    int selected = -1;               ///< index into entries; -1 when nothing is selected
    bool checked = false;            ///< radio buttons only
    bool enabled = true;
};
