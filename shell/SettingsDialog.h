#pragma once
// The device settings dialog ("Direct3D Settings", dialog 144): from the catalogue, the user
// picks an adapter, a device type, windowed or fullscreen, the display mode, and the device
// settings. The dialog edits its own copy of the choice; the caller takes the copy back only when
// the dialog ends with IDOK.
//
// Selecting an entry in code posts the combo's selection-change notification instead of calling
// its handler, so each handler runs after the one that filled its combo has returned and the
// combos refill from top to bottom. DispatchPosted runs the posted notifications; a modal loop
// calls it after every message, tests call it (through Open and the user actions) directly.
#include "shell/DeviceCatalog.h"
#include "shell/DeviceChoice.h"
#include "shell/DialogControl.h"

#include <array>
#include <cstdint>
#include <deque>

class SettingsDialog;

/// The dialog being shown (set by the constructor, cleared by the destructor); the static
/// dialog procedure reaches the object through it. One dialog at a time.
extern SettingsDialog* activeSettingsDialog;

// Control ids of dialog 144.
constexpr int IDC_DEVICE = 1000;
constexpr int IDC_ADAPTER = 1002;
constexpr int IDC_ADAPTER_FORMAT = 1003;
constexpr int IDC_RESOLUTION = 1004;
constexpr int IDC_MULTISAMPLE_TYPE = 1005;
constexpr int IDC_REFRESH_RATE = 1006;
constexpr int IDC_BACK_BUFFER_FORMAT = 1007;
constexpr int IDC_DEPTH_STENCIL_FORMAT = 1008;
constexpr int IDC_VERTEX_PROCESSING = 1009;
constexpr int IDC_PRESENT_INTERVAL = 1010;
constexpr int IDC_MULTISAMPLE_QUALITY = 1011;
constexpr int IDC_WINDOWED = 1016;
constexpr int IDC_FULLSCREEN = 1018;

/// "D3DDEVTYPE_HAL", "D3DDEVTYPE_REF", "D3DDEVTYPE_SW"; "Unknown devType" otherwise.
const char* DeviceTypeName(D3DDEVTYPE type);
/// "D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_NONMASKABLE", "D3DMULTISAMPLE_<n>_SAMPLES" for 2 to 16;
/// "Unknown Multisample Type" otherwise.
const char* MultisampleName(D3DMULTISAMPLE_TYPE type);
/// "SOFTWARE_VP", "MIXED_VP", "HARDWARE_VP", "PURE_HARDWARE_VP"; "Unknown VertexProcessingType" otherwise.
const char* VertexProcessingName(VertexProcessing kind);
/// "D3DPRESENT_INTERVAL_DEFAULT" ... "_FOUR", "D3DPRESENT_INTERVAL_IMMEDIATE"; "Unknown PresentInterval"
/// otherwise.
const char* PresentIntervalName(UINT interval);

class SettingsDialog {
public:
    /// Caption of the dialog.
    static constexpr const char* Caption = "Direct3D Settings";
    /// Number of controls of dialog 144 (combos, radio buttons, OK and Cancel).
    static constexpr std::size_t ControlCount = 15;
    /// Result of a dialog still running.
    static constexpr int Running = 0;

    /// Works on a copy of choice over the catalogue (not owned; outlives the dialog). Makes this
    /// the activeSettingsDialog.
    SettingsDialog(DeviceCatalog* catalog, const DeviceChoice& choice);
    ~SettingsDialog();
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    /// The dialog procedure: reaches activeSettingsDialog; TRUE when the message was handled.
    static BOOL DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    /// Sends WM_INITDIALOG with the window the dialog is shown in, then runs the cascade it
    /// starts, so every combo is filled before the user can act.
    void Open(HWND window);
    /// Runs the posted notifications in order, including those they post, until none is left.
    void DispatchPosted();

    /// The user picks entry index of an enabled combo: it is selected and its handler runs with
    /// the cascade that follows. Nothing happens for a disabled combo or an index out of range.
    void UserSelect(int id, int index);
    /// The user clicks an enabled button: a radio button is checked and its handler runs; OK and
    /// Cancel end the dialog.
    void UserClick(int id);
    /// The user closes the dialog (Esc, the close box, the owner window closing): IDCANCEL.
    void UserCancel();

    /// IDOK or IDCANCEL once the dialog has ended; Running before.
    int Result() const { return result; }
    /// The edited choice; the caller copies it back after IDOK.
    const DeviceChoice& Choice() const { return choice; }
    /// Every control in tab order (top to bottom, OK before Cancel).
    const std::array<DialogControl, ControlCount>& Controls() const { return controls; }
    /// The control with the id; null for an unknown id.
    const DialogControl* Control(int id) const;

    // Combo helpers; each takes the control id of a combo box.
    /// Appends an entry with its item value.
    void AddEntry(int id, const char* text, std::uintptr_t value);
    /// Selects the first entry carrying value and posts the selection change; nothing when none does.
    void SelectByData(int id, std::uintptr_t value);
    /// Selects entry index and posts the selection change; nothing when out of range.
    void SelectAt(int id, int index);
    /// Item value of the selected entry; 0 when nothing is selected.
    std::uintptr_t SelectedData(int id) const;
    bool HasSelection(int id) const;
    int EntryCount(int id) const;
    /// Removes every entry (and the selection).
    void ClearEntries(int id);
    /// True when an entry shorter than 200 characters has exactly this text.
    bool HasText(int id, const char* text) const;

private:
    BOOL HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    DialogControl* Find(int id);
    void Enable(int id, bool enable);
    void Check(int id);
    bool IsChecked(int id) const;
    void PostSelectionChange(int id);
    void SelectFirstIfNothing(int id);

    void OnAdapterPicked();
    void OnDevicePicked();
    void OnWindowModePicked();
    void OnAdapterFormatPicked();
    void OnResolutionPicked();
    void OnRefreshPicked();
    void OnBackBufferPicked();
    void OnDepthFormatPicked();
    void OnMultisamplePicked();
    void OnQualityPicked();
    void OnVertexProcessingPicked();
    void OnIntervalPicked();

    HWND dialogWindow = nullptr; ///< the window the dialog is shown in, from WM_INITDIALOG
    DeviceCatalog* catalog;
    DeviceChoice choice;
    std::array<DialogControl, ControlCount> controls;
    std::deque<Message> posted; ///< notifications waiting for DispatchPosted
    int result = Running;
};
