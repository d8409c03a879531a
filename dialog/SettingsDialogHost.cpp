/*
 * Runs the settings dialog as a modal loop on the owner window's thread. InstallOn stores a
 * closure in the shell that keeps a shared host alive. Show builds the dialog, view and renderer,
 * then alternates between drawing owed frames and pumping messages until the dialog has a result.
 * Route decides what each message does and whether a redraw is owed. DrawFrame lays out the view,
 * draws the shell's scene with the ImGui overlay on top and presents it, and gives way when the
 * device is lost.
 */
#include "dialog/SettingsDialogHost.h"

#include "dialog/ImGuiDeviceRenderer.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

/// Frames drawn after each message, so that ImGui settles hover and open lists before the
/// loop waits for the next message.
constexpr int FramesPerMessage = 2;

} // namespace

SettingsDialogHost::SettingsDialogHost(AppShell& owner) : shell(owner) {}

void SettingsDialogHost::InstallOn(AppShell& shell) {
    auto host = std::make_shared<SettingsDialogHost>(shell);
    // Capturing the shared pointer by value keeps the host alive as long as the stored function.
    shell.settingsDialog = [host](DeviceCatalog& catalog, DeviceChoice* choice, HWND owner) {
        return host->Show(catalog, choice, owner);
    };
}

int SettingsDialogHost::Show(DeviceCatalog& catalog, DeviceChoice* choice, HWND owner) {
    // A null choice cancels without opening the dialog.
    if (!choice)
        return IDCANCEL;
    SettingsDialog dialog(&catalog, *choice);
    dialog.Open(owner);
    SettingsDialogView view;
    ImGuiDeviceRenderer renderer;

    int framesOwed = FramesPerMessage;
    int frame = 0;
    while (dialog.Result() == SettingsDialog::Running) {
        if (!IsWindow(owner)) {
            // A fatal report closed the window under the dialog (a failed reset after a resize).
            dialog.UserCancel();
            break;
        }
        const bool drawEveryPass = shell.modalHooks.drawEveryPass;
        if (framesOwed > 0 || drawEveryPass) {
            DrawFrame(dialog, view, renderer, owner, ++frame);
            // Starting at 2, two passes draw and continue; only then does the loop wait for a
            // message. With drawEveryPass, each pass draws and then reads messages without
            // blocking.
            framesOwed = std::max(0, framesOwed - 1);
            if (!drawEveryPass)
                continue;
        }
        MSG message{};
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (drawEveryPass)
                continue;
            const BOOL got = GetMessageA(&message, nullptr, 0, 0);
            // GetMessage returns -1 on error. On WM_QUIT it returns 0 and fills the message, which
            // the next check handles.
            if (got == -1) {
                dialog.UserCancel();
                break;
            }
        }
        if (message.message == WM_QUIT) {
            // The quit is posted again so that the shell's own loop also ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            dialog.UserCancel();
            break;
        }
        if (Route(dialog, view, message, owner))
            framesOwed = FramesPerMessage;
        // Runs after every message, whether or not Route took it.
        dialog.DispatchPosted();
    }

    // The caller's choice is written only when the dialog ends with OK.
    if (dialog.Result() == IDOK)
        *choice = dialog.Choice();
    return dialog.Result();
}

bool SettingsDialogHost::Route(SettingsDialog& dialog, SettingsDialogView& view, const MSG& message,
                               HWND owner) {
    // Messages for other windows are dispatched normally and owe no redraw.
    if (message.window != owner) {
        DispatchMessageA(&message);
        return false;
    }
    if (shell.modalHooks.admit && !shell.modalHooks.admit(message))
        return false;
    if (view.HandleInput(dialog, message))
        return true;
    switch (message.message) {
    case WM_CLOSE:
        dialog.UserCancel();
        // Cancelling ends the loop, and the re-posted close reaches the owner through the shell's
        // loop afterwards.
        PostMessageA(owner, WM_CLOSE, 0, 0);
        return false;
    case WM_PAINT:
        // Not dispatched; returning true owes frames, and those frames repaint the window.
        return true;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        return false; // menu and accelerator commands wait until the dialog has ended
    default:
        DispatchMessageA(&message);
        return true;
    }
}

void SettingsDialogHost::DrawFrame(SettingsDialog& dialog, SettingsDialogView& view,
                                   ImGuiDeviceRenderer& renderer, HWND owner, int frame) {
    RECT client{};
    GetClientRect(owner, &client);
    // The time step is a fixed 1/60 s, not the real elapsed time.
    view.Frame(dialog, static_cast<float>(client.right - client.left),
               static_cast<float>(client.bottom - client.top), 1.0f / 60.0f);

    Direct3DDevice* device = shell.device;
    // Layout runs before this check, so input still takes effect while the device cannot draw.
    if (!device || shell.lost || !shell.resourcesCreated || !shell.resourcesRestored)
        return;
    // The shell's scene is drawn first, then the overlay in a scene of its own.
    shell.RenderFrame();
    if (SUCCEEDED(device->BeginScene())) {
        renderer.Render(device, view.DrawData());
        device->EndScene();
    }
    if (onFrame)
        onFrame(dialog, view, frame);
    if (shell.modalHooks.frameDrawn)
        shell.modalHooks.frameDrawn();
    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) {
        // The shell's loop resets a lost device; the dialog gives way to it.
        shell.lost = true;
        dialog.UserCancel();
    }
}
