/*
 * Runs the device-settings dialog on its own control records: fills the combo boxes from the
 * DeviceCatalog and writes each pick into a private copy of a DeviceChoice. Messages reach the
 * single instance recorded in activeSettingsDialog through the static DialogProc. Every selection
 * change is queued as a CBN_SELCHANGE message rather than handled at once, and DispatchPosted
 * drains the queue, so one pick cascades down the chain: adapter, device, window mode, adapter
 * format, resolution and back buffer, refresh rate, then depth format, vertex processing and
 * present interval, multisample type, quality. Open must run before any user action so that
 * dialogWindow is set and the adapter list exists.
 */
#include "shell/SettingsDialog.h"

#include "d3dutil/D3DUtil.h"
#include "platform/window/MessageBox.h"
#include "shell/CopyBounded.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The instance that DialogProc forwards to; the most recently constructed dialog wins, and the
// destructor clears it only if it still points there.
SettingsDialog* activeSettingsDialog = nullptr;

namespace {

constexpr const char* AdapterGroup = "Adapter and device";
constexpr const char* DisplayModeGroup = "Display mode settings";
constexpr const char* DeviceGroup = "Device settings";
// Size of the buffer that an adapter's description is copied through before it becomes a combo
// entry.
constexpr std::size_t DescriptionLimit = 512;
// An entry whose text has this many characters or more never counts as a match in HasText, so a
// long label is added again rather than deduplicated.
constexpr std::size_t ComparedTextLimit = 200;

/// Dialog 144's controls in tab order.
std::array<DialogControl, SettingsDialog::ControlCount> Template() {
    // Builds one control with the defaults of DialogControl: no entries, nothing selected,
    // unchecked and enabled.
    const auto control = [](int id, ControlKind kind, const char* label, const char* group) {
        DialogControl made;
        made.id = id;
        made.kind = kind;
        made.label = label;
        made.group = group;
        return made;
    };
    // Both radio buttons share DisplayModeGroup, which is what makes Check treat them as one
    // group.
    return {
        control(IDC_ADAPTER, ControlKind::ComboBox, "Display &Adapter:", AdapterGroup),
        control(IDC_DEVICE, ControlKind::ComboBox, "Render &Device:", AdapterGroup),
        control(IDC_WINDOWED, ControlKind::RadioButton, "&Windowed", DisplayModeGroup),
        control(IDC_FULLSCREEN, ControlKind::RadioButton, "&Fullscreen", DisplayModeGroup),
        control(IDC_ADAPTER_FORMAT, ControlKind::ComboBox, "Adapter F&ormat:", DisplayModeGroup),
        control(IDC_RESOLUTION, ControlKind::ComboBox, "&Resolution:", DisplayModeGroup),
        control(IDC_REFRESH_RATE, ControlKind::ComboBox, "R&efresh Rate:", DisplayModeGroup),
        control(IDC_BACK_BUFFER_FORMAT, ControlKind::ComboBox, "&Back Buffer Format:", DeviceGroup),
        control(IDC_DEPTH_STENCIL_FORMAT, ControlKind::ComboBox,
                "De&pth/Stencil Buffer Format:", DeviceGroup),
        control(IDC_MULTISAMPLE_TYPE, ControlKind::ComboBox, "&Multisample Type:", DeviceGroup),
        control(IDC_MULTISAMPLE_QUALITY, ControlKind::ComboBox, "Multisample &Quality:", DeviceGroup),
        control(IDC_VERTEX_PROCESSING, ControlKind::ComboBox, "&Vertex Processing:", DeviceGroup),
        control(IDC_PRESENT_INTERVAL, ControlKind::ComboBox, "Present &Interval:", DeviceGroup),
        control(IDOK, ControlKind::DefaultPushButton, "OK", ""),
        control(IDCANCEL, ControlKind::PushButton, "Cancel", ""),
    };
}

/// Item value of a resolution: height in the high 16 bits, width in the low 16.
std::uintptr_t ResolutionValue(UINT width, UINT height) {
    // Example: 1024 by 768 gives 768 << 16 | 1024 = 50332672; OnResolutionPicked splits it back
    // into its low and high 16 bits.
    return (static_cast<std::uintptr_t>(height) << 16) | (width & 0xFFFF);
}

std::string ResolutionText(UINT width, UINT height) {
    char text[40];
    std::snprintf(text, sizeof text, "%u by %u", width, height);
    return text;
}

// A rate of 0 is listed as "Default Rate".
std::string RefreshText(UINT rate) {
    if (rate == 0)
        return "Default Rate";
    char text[24];
    std::snprintf(text, sizeof text, "%u Hz", rate);
    return text;
}

} // namespace

const char* DeviceTypeName(D3DDEVTYPE type) {
    switch (type) {
    case D3DDEVTYPE_HAL:
        return "D3DDEVTYPE_HAL";
    case D3DDEVTYPE_REF:
        return "D3DDEVTYPE_REF";
    case D3DDEVTYPE_SW:
        return "D3DDEVTYPE_SW";
    default:
        return "Unknown devType";
    }
}

const char* MultisampleName(D3DMULTISAMPLE_TYPE type) {
    static constexpr const char* Names[] = {
        "D3DMULTISAMPLE_NONE",       "D3DMULTISAMPLE_NONMASKABLE", "D3DMULTISAMPLE_2_SAMPLES",
        "D3DMULTISAMPLE_3_SAMPLES",  "D3DMULTISAMPLE_4_SAMPLES",   "D3DMULTISAMPLE_5_SAMPLES",
        "D3DMULTISAMPLE_6_SAMPLES",  "D3DMULTISAMPLE_7_SAMPLES",   "D3DMULTISAMPLE_8_SAMPLES",
        "D3DMULTISAMPLE_9_SAMPLES",  "D3DMULTISAMPLE_10_SAMPLES",  "D3DMULTISAMPLE_11_SAMPLES",
        "D3DMULTISAMPLE_12_SAMPLES", "D3DMULTISAMPLE_13_SAMPLES",  "D3DMULTISAMPLE_14_SAMPLES",
        "D3DMULTISAMPLE_15_SAMPLES", "D3DMULTISAMPLE_16_SAMPLES",
    };
    // The type's value is the index, so the table covers 0 to 16; any larger value gets the
    // fallback text.
    return type < std::size(Names) ? Names[type] : "Unknown Multisample Type";
}

const char* VertexProcessingName(VertexProcessing kind) {
    switch (kind) {
    case VertexProcessing::Software:
        return "SOFTWARE_VP";
    case VertexProcessing::Mixed:
        return "MIXED_VP";
    case VertexProcessing::Hardware:
        return "HARDWARE_VP";
    case VertexProcessing::PureHardware:
        return "PURE_HARDWARE_VP";
    default:
        return "Unknown VertexProcessingType";
    }
}

const char* PresentIntervalName(UINT interval) {
    switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
        return "D3DPRESENT_INTERVAL_DEFAULT";
    case D3DPRESENT_INTERVAL_ONE:
        return "D3DPRESENT_INTERVAL_ONE";
    case D3DPRESENT_INTERVAL_TWO:
        return "D3DPRESENT_INTERVAL_TWO";
    case D3DPRESENT_INTERVAL_THREE:
        return "D3DPRESENT_INTERVAL_THREE";
    case D3DPRESENT_INTERVAL_FOUR:
        return "D3DPRESENT_INTERVAL_FOUR";
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return "D3DPRESENT_INTERVAL_IMMEDIATE";
    default:
        return "Unknown PresentInterval";
    }
}

// The controls start from Template, all empty; choice is a copy, so the caller's DeviceChoice is
// untouched until it reads the dialog's result.
SettingsDialog::SettingsDialog(DeviceCatalog* devices, const DeviceChoice& current)
    : catalog(devices), choice(current), controls(Template()) {
    activeSettingsDialog = this;
}

SettingsDialog::~SettingsDialog() {
    if (activeSettingsDialog == this)
        activeSettingsDialog = nullptr;
}

// Answers FALSE, as an unhandled message, when no dialog is active.
BOOL SettingsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return activeSettingsDialog ? activeSettingsDialog->HandleMessage(dialog, message, wParam, lParam)
                                : FALSE;
}

// The WM_INITDIALOG handler only queues the adapter selection; draining the queue afterwards runs
// the whole cascade once so that every control is filled before the user sees it.
void SettingsDialog::Open(HWND window) {
    DialogProc(window, WM_INITDIALOG, 0, 0);
    DispatchPosted();
}

// A handler may queue further messages while the loop runs; they join the back and are handled in
// the same pass, so the queue is empty on return.
void SettingsDialog::DispatchPosted() {
    while (!posted.empty()) {
        const Message next = posted.front();
        posted.pop_front();
        DialogProc(next.window, next.message, next.wParam, next.lParam);
    }
}

// Ignores a non-combo, disabled or out-of-range pick; a valid one queues its change and runs the
// cascade that follows from it.
void SettingsDialog::UserSelect(int id, int index) {
    const DialogControl* control = Control(id);
    if (!control || control->kind != ControlKind::ComboBox || !control->enabled || index < 0 ||
        index >= static_cast<int>(control->entries.size()))
        return;
    SelectAt(id, index);
    DispatchPosted();
}

// A radio button is checked before the command is sent, so OnWindowModePicked already sees the new
// state; push buttons only send the command, which records OK or Cancel.
void SettingsDialog::UserClick(int id) {
    const DialogControl* control = Control(id);
    if (!control || control->kind == ControlKind::ComboBox || !control->enabled)
        return;
    if (control->kind == ControlKind::RadioButton)
        Check(id);
    DialogProc(dialogWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    DispatchPosted();
}

// Sends Cancel even when that button is disabled; nothing is queued by the Cancel path, so no
// drain is needed.
void SettingsDialog::UserCancel() {
    DialogProc(dialogWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL SettingsDialog::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Selects the adapter whose ordinal matches the current choice; SelectAt only queues the
    // change, so no device is listed until the queue is drained.
    if (message == WM_INITDIALOG) {
        dialogWindow = dialog;
        for (const auto& adapter : catalog->adapters) {
            char description[DescriptionLimit];
            CopyBounded(description, adapter->identifier.Description, sizeof description);
            AddEntry(IDC_ADAPTER, description, reinterpret_cast<std::uintptr_t>(adapter.get()));
            // CurrentOrdinal is 0 when the choice has no combination, which then picks adapter
            // ordinal 0 if it is listed.
            if (adapter->ordinal == choice.CurrentOrdinal())
                SelectAt(IDC_ADAPTER, EntryCount(IDC_ADAPTER) - 1);
        }
        SelectFirstIfNothing(IDC_ADAPTER);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;

    const int id = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    // Only the first OK or Cancel counts: once result has left Running, later presses change
    // nothing.
    if (id == IDOK || id == IDCANCEL) {
        if (result == Running)
            result = id;
        return TRUE;
    }
    // Handled for any notification code, since these buttons never carry CBN_SELCHANGE.
    if (id == IDC_WINDOWED || id == IDC_FULLSCREEN) {
        OnWindowModePicked();
        return TRUE;
    }
    // Button clicks and other combo notifications are consumed without any action.
    if (notification != CBN_SELCHANGE)
        return TRUE;
    switch (id) {
    case IDC_ADAPTER:
        OnAdapterPicked();
        break;
    case IDC_DEVICE:
        OnDevicePicked();
        break;
    case IDC_ADAPTER_FORMAT:
        OnAdapterFormatPicked();
        break;
    case IDC_RESOLUTION:
        OnResolutionPicked();
        break;
    case IDC_REFRESH_RATE:
        OnRefreshPicked();
        break;
    case IDC_BACK_BUFFER_FORMAT:
        OnBackBufferPicked();
        break;
    case IDC_DEPTH_STENCIL_FORMAT:
        OnDepthFormatPicked();
        break;
    case IDC_MULTISAMPLE_TYPE:
        OnMultisamplePicked();
        break;
    case IDC_MULTISAMPLE_QUALITY:
        OnQualityPicked();
        break;
    case IDC_VERTEX_PROCESSING:
        OnVertexProcessingPicked();
        break;
    case IDC_PRESENT_INTERVAL:
        OnIntervalPicked();
        break;
    default:
        break;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Controls.

const DialogControl* SettingsDialog::Control(int id) const {
    // A linear search over the fixed set of controls from Template; an unknown id gives null.
    for (const DialogControl& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// Casting away const is sound here because controls belongs to this non-const object.
DialogControl* SettingsDialog::Find(int id) {
    return const_cast<DialogControl*>(Control(id));
}

void SettingsDialog::Enable(int id, bool enable) {
    if (DialogControl* control = Find(id))
        control->enabled = enable;
}

// Unchecks every radio button whose group caption has the same text, then checks the chosen one;
// an unknown id changes nothing.
void SettingsDialog::Check(int id) {
    DialogControl* checked = Find(id);
    if (!checked)
        return;
    for (DialogControl& control : controls)
        if (control.kind == ControlKind::RadioButton && std::strcmp(control.group, checked->group) == 0)
            control.checked = false;
    checked->checked = true;
}

bool SettingsDialog::IsChecked(int id) const {
    const DialogControl* control = Control(id);
    return control && control->checked;
}

// A queued message carries only the control id; its handler reads whatever is selected when the
// queue reaches it, so several queued changes for one control end on its last selection.
void SettingsDialog::PostSelectionChange(int id) {
    posted.push_back({dialogWindow, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0});
}

void SettingsDialog::AddEntry(int id, const char* text, std::uintptr_t value) {
    if (DialogControl* control = Find(id))
        control->entries.push_back({text ? text : "", value});
}

// Selects the first entry carrying the value; when none does, the selection stays as it was and
// nothing is queued.
void SettingsDialog::SelectByData(int id, std::uintptr_t value) {
    const DialogControl* control = Control(id);
    if (!control)
        return;
    for (std::size_t i = 0; i < control->entries.size(); ++i) {
        if (control->entries[i].data == value) {
            SelectAt(id, static_cast<int>(i));
            return;
        }
    }
}

void SettingsDialog::SelectAt(int id, int index) {
    DialogControl* control = Find(id);
    if (!control || index < 0 || index >= static_cast<int>(control->entries.size()))
        return;
    control->selected = index;
    // Queued even when the index is unchanged, so re-selecting the same entry runs its handler
    // again.
    PostSelectionChange(id);
}

// 0 when nothing is selected; the handlers read 0 as a null adapter, device or combination pointer
// and stop there.
std::uintptr_t SettingsDialog::SelectedData(int id) const {
    const DialogControl* control = Control(id);
    if (!control || control->selected < 0)
        return 0;
    return control->entries[static_cast<std::size_t>(control->selected)].data;
}

bool SettingsDialog::HasSelection(int id) const {
    const DialogControl* control = Control(id);
    return control && control->selected >= 0;
}

int SettingsDialog::EntryCount(int id) const {
    const DialogControl* control = Control(id);
    return control ? static_cast<int>(control->entries.size()) : 0;
}

// Sets selected to -1 without queuing a change, so handlers further down keep their last values
// until a new selection is made.
void SettingsDialog::ClearEntries(int id) {
    if (DialogControl* control = Find(id)) {
        control->entries.clear();
        control->selected = -1;
    }
}

bool SettingsDialog::HasText(int id, const char* text) const {
    const DialogControl* control = Control(id);
    if (!control || !text)
        return false;
    // Compares whole strings, so labels are deduplicated by their exact text, not by the item
    // value.
    return std::any_of(control->entries.begin(), control->entries.end(), [text](const ComboEntry& entry) {
        return entry.text.size() < ComparedTextLimit && entry.text == text;
    });
}

// Falls back to the first entry when no entry matched the saved choice; an empty list stays
// unselected and queues nothing.
void SettingsDialog::SelectFirstIfNothing(int id) {
    if (!HasSelection(id) && EntryCount(id) > 0)
        SelectAt(id, 0);
}

// ---------------------------------------------------------------------------------------------
// The cascade.

void SettingsDialog::OnAdapterPicked() {
    // The pointer came from WM_INITDIALOG and stays valid while the catalogue lives.
    auto* adapter = reinterpret_cast<AdapterEntry*>(SelectedData(IDC_ADAPTER));
    if (!adapter)
        return;
    (choice.isWindowed ? choice.windowedAdapter : choice.fullscreenAdapter) = adapter;

    ClearEntries(IDC_DEVICE);
    for (const auto& device : adapter->devices) {
        AddEntry(IDC_DEVICE, DeviceTypeName(device->deviceType),
                 reinterpret_cast<std::uintptr_t>(device.get()));
        // Matching by device type keeps, for example, a HAL choice on HAL when the user moves to
        // another adapter.
        if (device->deviceType == choice.CurrentDeviceType())
            SelectAt(IDC_DEVICE, EntryCount(IDC_DEVICE) - 1);
    }
    SelectFirstIfNothing(IDC_DEVICE);
}

void SettingsDialog::OnDevicePicked() {
    auto* device = reinterpret_cast<DeviceEntry*>(SelectedData(IDC_DEVICE));
    if (!device)
        return;
    (choice.isWindowed ? choice.windowedDevice : choice.fullscreenDevice) = device;

    // Scans the device's combinations to find which window modes it can offer at all; a mode with
    // none is disabled.
    bool hasWindowed = false;
    bool hasFullscreen = false;
    for (const auto& combo : device->combos)
        (combo->isWindowedCombo ? hasWindowed : hasFullscreen) = true;
    Enable(IDC_WINDOWED, hasWindowed);
    Enable(IDC_FULLSCREEN, hasFullscreen);
    // A device without fullscreen combinations stays windowed whatever the choice said, so the
    // checked button is always one the device can honour.
    Check((choice.isWindowed && hasWindowed) || !hasFullscreen ? IDC_WINDOWED : IDC_FULLSCREEN);
    // Called directly because Check changes the radio buttons without sending a command.
    OnWindowModePicked();
}

void SettingsDialog::OnWindowModePicked() {
    auto* adapter = reinterpret_cast<AdapterEntry*>(SelectedData(IDC_ADAPTER));
    auto* device = reinterpret_cast<DeviceEntry*>(SelectedData(IDC_DEVICE));
    if (!adapter || !device)
        return;

    // These three controls are fed from windowedMode in windowed mode and from the adapter's
    // display modes in fullscreen mode.
    static constexpr int ModeCombos[] = {IDC_ADAPTER_FORMAT, IDC_RESOLUTION, IDC_REFRESH_RATE};
    if (IsChecked(IDC_WINDOWED)) {
        choice.isWindowed = true;
        choice.windowedAdapter = adapter;
        choice.windowedDevice = device;
        // In windowed mode each list holds just one entry taken from the desktop mode, then is
        // disabled; selecting it still queues the changes, so the back-buffer list is rebuilt for
        // the desktop format.
        const D3DDISPLAYMODE& desktop = choice.windowedMode;
        for (int id : ModeCombos)
            ClearEntries(id);
        AddEntry(IDC_ADAPTER_FORMAT, FormatLabel(desktop.Format, true), desktop.Format);
        AddEntry(IDC_RESOLUTION, ResolutionText(desktop.Width, desktop.Height).c_str(),
                 ResolutionValue(desktop.Width, desktop.Height));
        AddEntry(IDC_REFRESH_RATE, RefreshText(desktop.RefreshRate).c_str(), desktop.RefreshRate);
        for (int id : ModeCombos) {
            SelectAt(id, 0);
            Enable(id, false);
        }
        return;
    }

    choice.isWindowed = false;
    choice.fullscreenAdapter = adapter;
    choice.fullscreenDevice = device;
    ClearEntries(IDC_ADAPTER_FORMAT);
    // One entry per distinct adapter format label, pre-selecting the format of the saved
    // fullscreen mode.
    for (const auto& combo : device->combos) {
        const char* name = FormatLabel(combo->adapterFormat, true);
        if (HasText(IDC_ADAPTER_FORMAT, name))
            continue;
        AddEntry(IDC_ADAPTER_FORMAT, name, combo->adapterFormat);
        if (combo->adapterFormat == choice.fullscreenMode.Format)
            SelectAt(IDC_ADAPTER_FORMAT, EntryCount(IDC_ADAPTER_FORMAT) - 1);
    }
    SelectFirstIfNothing(IDC_ADAPTER_FORMAT);
    for (int id : ModeCombos)
        Enable(id, true);
}

void SettingsDialog::OnAdapterFormatPicked() {
    // Only fullscreen mode rebuilds the resolution list; in windowed mode the format is the
    // desktop's and the resolution is fixed.
    if (!IsChecked(IDC_WINDOWED)) {
        auto* adapter = reinterpret_cast<AdapterEntry*>(SelectedData(IDC_ADAPTER));
        const auto format = static_cast<D3DFORMAT>(SelectedData(IDC_ADAPTER_FORMAT));
        choice.fullscreenMode.Format = format;
        ClearEntries(IDC_RESOLUTION);
        if (adapter) {
            for (const D3DDISPLAYMODE& mode : adapter->displayModes) {
                if (mode.Format != format)
                    continue;
                const std::string text = ResolutionText(mode.Width, mode.Height);
                // The adapter lists a mode for each refresh rate, so the same size is skipped
                // after its first mode.
                if (HasText(IDC_RESOLUTION, text.c_str()))
                    continue;
                AddEntry(IDC_RESOLUTION, text.c_str(), ResolutionValue(mode.Width, mode.Height));
                if (mode.Width == choice.fullscreenMode.Width && mode.Height == choice.fullscreenMode.Height)
                    SelectAt(IDC_RESOLUTION, EntryCount(IDC_RESOLUTION) - 1);
            }
        }
        SelectFirstIfNothing(IDC_RESOLUTION);
    }

    // The back-buffer part runs in both modes; it lists only combinations of the current window
    // mode whose adapter format equals the current display format.
    auto* device = reinterpret_cast<DeviceEntry*>(SelectedData(IDC_DEVICE));
    if (!device)
        return;
    // For fullscreen this is the format recorded just above; for windowed it is the desktop
    // format.
    const D3DFORMAT displayFormat = choice.CurrentDisplayMode().Format;
    const FormatCombo* current = choice.CurrentCombo();
    ClearEntries(IDC_BACK_BUFFER_FORMAT);
    for (const auto& combo : device->combos) {
        if (combo->isWindowedCombo != choice.isWindowed || combo->adapterFormat != displayFormat)
            continue;
        const char* name = FormatLabel(combo->backBufferFormat, true);
        if (HasText(IDC_BACK_BUFFER_FORMAT, name))
            continue;
        AddEntry(IDC_BACK_BUFFER_FORMAT, name, combo->backBufferFormat);
        // Keeps the back-buffer format of the previous combination when the new list has it, even
        // if that combination belonged to another adapter format.
        if (current && combo->backBufferFormat == current->backBufferFormat)
            SelectAt(IDC_BACK_BUFFER_FORMAT, EntryCount(IDC_BACK_BUFFER_FORMAT) - 1);
    }
    SelectFirstIfNothing(IDC_BACK_BUFFER_FORMAT);
}

void SettingsDialog::OnResolutionPicked() {
    if (IsChecked(IDC_WINDOWED))
        return;
    auto* adapter = reinterpret_cast<AdapterEntry*>(SelectedData(IDC_ADAPTER));
    if (!adapter)
        return;
    const std::uintptr_t resolution = SelectedData(IDC_RESOLUTION);
    // Example: 50332672 decodes to width 1024 and height 768.
    choice.fullscreenMode.Width = static_cast<UINT>(resolution & 0xFFFF);
    choice.fullscreenMode.Height = static_cast<UINT>((resolution >> 16) & 0xFFFF);
    const auto format = static_cast<D3DFORMAT>(SelectedData(IDC_ADAPTER_FORMAT));

    ClearEntries(IDC_REFRESH_RATE);
    // Lists the refresh rates of modes with the selected format and exact size, keeping the saved
    // rate when one of them matches.
    for (const D3DDISPLAYMODE& mode : adapter->displayModes) {
        if (mode.Format != format || mode.Width != choice.fullscreenMode.Width ||
            mode.Height != choice.fullscreenMode.Height)
            continue;
        const std::string text = RefreshText(mode.RefreshRate);
        if (HasText(IDC_REFRESH_RATE, text.c_str()))
            continue;
        AddEntry(IDC_REFRESH_RATE, text.c_str(), mode.RefreshRate);
        if (mode.RefreshRate == choice.fullscreenMode.RefreshRate)
            SelectAt(IDC_REFRESH_RATE, EntryCount(IDC_REFRESH_RATE) - 1);
    }
    SelectFirstIfNothing(IDC_REFRESH_RATE);
}

void SettingsDialog::OnRefreshPicked() {
    // In windowed mode the rate comes from the desktop mode and the pick is not recorded.
    if (!IsChecked(IDC_WINDOWED))
        choice.fullscreenMode.RefreshRate = static_cast<UINT>(SelectedData(IDC_REFRESH_RATE));
}

void SettingsDialog::OnBackBufferPicked() {
    auto* device = reinterpret_cast<DeviceEntry*>(SelectedData(IDC_DEVICE));
    if (!device)
        return;
    const auto adapterFormat = static_cast<D3DFORMAT>(SelectedData(IDC_ADAPTER_FORMAT));
    const auto backBufferFormat = static_cast<D3DFORMAT>(SelectedData(IDC_BACK_BUFFER_FORMAT));
    // The combination is identified by window mode, adapter format and back-buffer format
    // together; if none matches, every list below keeps its old state.
    FormatCombo* found = nullptr;
    for (const auto& combo : device->combos) {
        if (combo->isWindowedCombo == choice.isWindowed && combo->adapterFormat == adapterFormat &&
            combo->backBufferFormat == backBufferFormat) {
            found = combo.get();
            break;
        }
    }
    if (!found)
        return;
    (choice.isWindowed ? choice.windowedCombo : choice.fullscreenCombo) = found;

    ClearEntries(IDC_DEPTH_STENCIL_FORMAT);
    // Each list below keeps the saved value when the new combination offers it and otherwise falls
    // back to its first entry.
    if (catalog->wantsDepthBuffer) {
        for (D3DFORMAT format : found->depthFormats) {
            AddEntry(IDC_DEPTH_STENCIL_FORMAT, FormatLabel(format, true), format);
            if (format == choice.CurrentDepthFormat())
                SelectAt(IDC_DEPTH_STENCIL_FORMAT, EntryCount(IDC_DEPTH_STENCIL_FORMAT) - 1);
        }
        SelectFirstIfNothing(IDC_DEPTH_STENCIL_FORMAT);
    } else {
        // Without a depth buffer the list holds a single disabled placeholder with value 0, so the
        // multisample step still runs.
        Enable(IDC_DEPTH_STENCIL_FORMAT, false);
        AddEntry(IDC_DEPTH_STENCIL_FORMAT, "(not used)", 0);
        SelectAt(IDC_DEPTH_STENCIL_FORMAT, 0);
    }

    ClearEntries(IDC_VERTEX_PROCESSING);
    for (VertexProcessing kind : found->vertexProcessingKinds) {
        AddEntry(IDC_VERTEX_PROCESSING, VertexProcessingName(kind), static_cast<std::uintptr_t>(kind));
        if (kind == choice.CurrentVertexProcessing())
            SelectAt(IDC_VERTEX_PROCESSING, EntryCount(IDC_VERTEX_PROCESSING) - 1);
    }
    SelectFirstIfNothing(IDC_VERTEX_PROCESSING);

    ClearEntries(IDC_PRESENT_INTERVAL);
    for (UINT interval : found->presentIntervals) {
        AddEntry(IDC_PRESENT_INTERVAL, PresentIntervalName(interval), interval);
        if (interval == choice.CurrentPresentInterval())
            SelectAt(IDC_PRESENT_INTERVAL, EntryCount(IDC_PRESENT_INTERVAL) - 1);
    }
    SelectFirstIfNothing(IDC_PRESENT_INTERVAL);
}

void SettingsDialog::OnDepthFormatPicked() {
    const auto depthFormat = static_cast<D3DFORMAT>(SelectedData(IDC_DEPTH_STENCIL_FORMAT));
    // The placeholder's 0 is never stored as the depth format.
    if (catalog->wantsDepthBuffer)
        (choice.isWindowed ? choice.windowedDepthFormat : choice.fullscreenDepthFormat) = depthFormat;

    const FormatCombo* combo = choice.CurrentCombo();
    ClearEntries(IDC_MULTISAMPLE_TYPE);
    // The multisample list is cleared first, so without a combination it stays empty and no
    // quality step follows.
    if (!combo)
        return;
    for (D3DMULTISAMPLE_TYPE type : combo->multisampleTypes) {
        // A multisample type is hidden when the catalogue recorded it as unusable with the chosen
        // depth format.
        const bool conflicts = std::any_of(
            combo->conflicts.begin(), combo->conflicts.end(), [&](const DepthMultisampleConflict& pair) {
                return pair.depthFormat == depthFormat && pair.multisampleType == type;
            });
        if (conflicts)
            continue;
        AddEntry(IDC_MULTISAMPLE_TYPE, MultisampleName(type), type);
        if (type == choice.CurrentMultisample())
            SelectAt(IDC_MULTISAMPLE_TYPE, EntryCount(IDC_MULTISAMPLE_TYPE) - 1);
    }
    SelectFirstIfNothing(IDC_MULTISAMPLE_TYPE);
}

void SettingsDialog::OnMultisamplePicked() {
    const auto type = static_cast<D3DMULTISAMPLE_TYPE>(SelectedData(IDC_MULTISAMPLE_TYPE));
    (choice.isWindowed ? choice.windowedMultisample : choice.fullscreenMultisample) = type;

    // The quality count is taken from multisampleQualities at the same index as the type; example:
    // 3 levels list "0", "1" and "2".
    DWORD levels = 0;
    if (const FormatCombo* combo = choice.CurrentCombo()) {
        const auto at = std::find(combo->multisampleTypes.begin(), combo->multisampleTypes.end(), type);
        if (at != combo->multisampleTypes.end())
            levels =
                combo->multisampleQualities[static_cast<std::size_t>(at - combo->multisampleTypes.begin())];
    }
    ClearEntries(IDC_MULTISAMPLE_QUALITY);
    // With 0 levels the list stays empty and the stored quality keeps its previous value, because
    // no change is queued.
    for (DWORD level = 0; level < levels; ++level) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", level);
        AddEntry(IDC_MULTISAMPLE_QUALITY, text, level);
        if (level == choice.CurrentMultisampleQuality())
            SelectAt(IDC_MULTISAMPLE_QUALITY, EntryCount(IDC_MULTISAMPLE_QUALITY) - 1);
    }
    SelectFirstIfNothing(IDC_MULTISAMPLE_QUALITY);
}

void SettingsDialog::OnQualityPicked() {
    // This and the two handlers below end the cascade: each only writes its value into the current
    // half of the choice.
    const auto quality = static_cast<DWORD>(SelectedData(IDC_MULTISAMPLE_QUALITY));
    (choice.isWindowed ? choice.windowedMultisampleQuality : choice.fullscreenMultisampleQuality) = quality;
}

void SettingsDialog::OnVertexProcessingPicked() {
    const auto kind = static_cast<VertexProcessing>(SelectedData(IDC_VERTEX_PROCESSING));
    (choice.isWindowed ? choice.windowedVertexProcessing : choice.fullscreenVertexProcessing) = kind;
}

void SettingsDialog::OnIntervalPicked() {
    const auto interval = static_cast<UINT>(SelectedData(IDC_PRESENT_INTERVAL));
    (choice.isWindowed ? choice.windowedPresentInterval : choice.fullscreenPresentInterval) = interval;
}
