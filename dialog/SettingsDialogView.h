#pragma once
// The look and feel of the settings dialog: a Dear ImGui window captioned "Direct3D Settings"
// with the three group boxes and the controls of the dialog, drawn from a SettingsDialog's
// control state. The view owns its ImGui context. User actions go back to the dialog as
// UserSelect, UserClick and UserCancel, so the dialog's own cascade does the rest.
//
// Keyboard, as in a dialog box: Tab and Shift+Tab move the focus over the enabled controls; Up
// and Down pick the previous or next entry of the focused combo box (or the other radio button);
// Space presses the focused button; Alt with a label's mnemonic letter focuses that combo box or
// presses that button; Enter presses the focused push button, or OK; Esc closes an open list,
// otherwise cancels. The mouse opens lists, picks entries and clicks buttons.
#include "platform/window/Messages.h"
#include "shell/SettingsDialog.h"

#include <imgui.h>
#include <map>
#include <string>

class SettingsDialogView {
public:
    /// Makes the ImGui context with the dialog font ("Arial" as fontconfig matches it, 15 pixels;
    /// ImGui's built-in font when no font file is found).
    SettingsDialogView();
    ~SettingsDialogView();
    SettingsDialogView(const SettingsDialogView&) = delete;
    SettingsDialogView& operator=(const SettingsDialogView&) = delete;

    /// Takes one input message of the window the dialog is shown in (keys, characters, mouse
    /// buttons, moves and wheel); keys act on the dialog at once, the mouse at the next Frame.
    /// False for messages that are not input.
    bool HandleInput(SettingsDialog& dialog, const Message& message);
    /// Builds one frame centred in a client area of width by height pixels, lets the mouse act on
    /// the dialog, and ends it: DrawData then holds what to draw.
    void Frame(SettingsDialog& dialog, float width, float height, float seconds);
    /// What the last Frame drew; null before the first.
    ImDrawData* DrawData() const;
    /// Screen rectangle (left, top, right, bottom) of a control in the last frame; zero when it
    /// was not drawn.
    ImVec4 ControlRect(int id) const;
    /// The control with the keyboard focus.
    int FocusedControl() const { return focused; }
    /// True while the list of a combo box is open.
    bool ListOpen() const { return openList != 0; }

private:
    void MoveFocus(const SettingsDialog& dialog, int step);
    void MoveToOtherRadio(SettingsDialog& dialog, int step);
    void Press(SettingsDialog& dialog, int id);
    bool HandleKey(SettingsDialog& dialog, int key, bool alt);
    void DrawControl(SettingsDialog& dialog, const DialogControl& control, float labelWidth,
                     float comboWidth);

    ImGuiContext* context = nullptr;
    int focused = 0;        ///< id of the focused control; 0 until the first frame picks the first one
    int openList = 0;       ///< id of the combo whose list is open
    bool closeList = false; ///< Enter or Esc closes the open list at the next frame
    bool shiftDown = false;
    std::map<int, ImVec4> rects;
};
