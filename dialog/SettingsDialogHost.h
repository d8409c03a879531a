#pragma once
// The modal run of the settings dialog over the shell's window. While it runs, the game stays
// paused (the shell took a pause before calling it) and no UpdateFrame happens: every dialog
// frame redraws the paused scene with RenderFrame, draws the dialog over it through the shell's
// device and presents. Input messages of the window go to the dialog only (no accelerators, no
// game input); size and paint messages still reach the window procedure. Esc, the dialog's close
// box and closing the window cancel; closing the window also closes the application once the
// dialog has ended. WM_QUIT ends the dialog with IDCANCEL and stays due for the main loop.
#include "dialog/SettingsDialogView.h"
#include "shell/AppShell.h"

class ImGuiDeviceRenderer;

#include <functional>

class SettingsDialogHost {
public:
    /// Called after a dialog frame was drawn, before Present (tests read the back buffer, post
    /// input). frame counts from 1.
    using FrameHook = std::function<void(SettingsDialog& dialog, SettingsDialogView& view, int frame)>;

    /// Runs dialogs over the shell (not owned; outlives the host).
    explicit SettingsDialogHost(AppShell& shell);

    /// Makes F2 of the shell run the dialog modally (sets shell.settingsDialog).
    static void InstallOn(AppShell& shell);

    /// Shows the dialog over owner until it ends, on a copy of *choice over the catalogue;
    /// returns IDOK (then *choice holds the new choice) or IDCANCEL (then *choice is untouched).
    int Show(DeviceCatalog& catalog, DeviceChoice* choice, HWND owner);

    FrameHook onFrame; ///< empty: no hook

private:
    void DrawFrame(SettingsDialog& dialog, SettingsDialogView& view, ImGuiDeviceRenderer& renderer,
                   HWND owner, int frame);
    bool Route(SettingsDialog& dialog, SettingsDialogView& view, const MSG& message, HWND owner);

    AppShell& shell;
};
