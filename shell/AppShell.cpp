/*
 * Runs a Direct3D 9 application around a window. Create makes the Direct3D object, fills the
 * device catalog, creates or adopts the window, picks a windowed and a fullscreen choice, starts
 * the clock, calls InitScene and builds the device. Run then pumps messages and renders a frame
 * whenever no message is waiting and the shell is active. The scene hooks for creating, restoring,
 * invalidating and deleting resources are called in pairs tracked by resourcesCreated and
 * resourcesRestored, so one setup is never cleaned up twice. A lost device is polled and reset
 * from RenderOneFrame, while resizes, screen-mode switches and the settings dialog reset or
 * rebuild the device, all gated by a pause counter kept at file scope.
 */
#include "shell/AppShell.h"

#include "d3dutil/D3DUtil.h"
#include "platform/gfx/Direct3DDevice.h"
#include "shell/ClockControl.h"
#include "shell/CopyBounded.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

// The single shell that ShellWindowProc and CapsCheckCallback forward to; the constructor sets it,
// and the destructor clears it only while it still points at that instance.
AppShell* shellInstance = nullptr;

namespace {

constexpr const char* WindowClassName = "D3D Window";
constexpr int IconResource = 101;
constexpr int MenuResource = 141;
// Added to both initial dimensions before AdjustWindowRect, so an initialWidth of 640 asks for an
// 840-pixel-wide client area before borders and menu are added.
constexpr int ExtraClientSize = 200;
constexpr DWORD FullscreenStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;
// How long Run sleeps per idle pass while the device is lost, so polling TestCooperativeLevel does
// not keep a core busy.
constexpr auto LostDevicePause = std::chrono::milliseconds(100);
// The WM_POWERBROADCAST wParam values that HandleMessage answers with TRUE.
constexpr WPARAM PBT_APMQUERYSUSPEND = 0;
constexpr WPARAM PBT_APMRESUMESUSPEND = 7;

// Process-wide state of the one shell.
UINT pauseCount = 0;
double statsLastUpdate = 0.0; ///< seconds; kept as double so the rate stays exact after long uptimes
// Frames presented since statsLastUpdate; UpdateFrameStats resets it to 0 each time it computes a
// rate.
UINT statsFrames = 0;
// Once set, ReportError shows no further boxes, so a chain of failures after a fatal error gives
// the user one message; only the destructor clears it.
bool fatalReported = false;

// For a rectangle from GetClientRect, left and top are 0, so these give the client size directly.
int Width(const RECT& rect) {
    return rect.right - rect.left;
}
int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// Maps a result code to the text of the message box; any code not listed gets the generic text,
// and both MediaMissing and E_FILE_NOT_FOUND share one message.
const char* MessageFor(HRESULT code) {
    switch (code) {
    case ShellError::Direct3DUnavailable:
        return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
               "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with "
               "header "
               "files that match\nthe installed DirectX DLLs.";
    case ShellError::NothingSuitable:
        return "Could not find any compatible Direct3D\ndevices.";
    case ShellError::DesktopModeUnusable:
        return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease "
               "change your "
               "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
    case ShellError::NoAccelerator:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case ShellError::AcceleratorTooWeak:
        return "This sample requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator.";
    case ShellError::AcceleratorNotWindowable:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is "
               "running "
               "to see a\nlist of available devices and modes.";
    case ShellError::AcceleratorNotWindowableHere:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
               "display "
               "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
    case ShellError::AcceleratorTooWeakHere:
        return "This sample requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator "
               "with the current desktop display\nsettings.\nPress F2 while the app is running to see "
               "a\nlist of "
               "available devices and modes.";
    case ShellError::ObjectsLeaked:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case ShellError::MediaMissing:
    case E_FILE_NOT_FOUND:
        return "Could not load required media.";
    case ShellError::DeviceResetFailed:
        return "Could not reset the Direct3D device.";
    case ShellError::ReferenceStubOnly:
        return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but "
               "your\ncomputer "
               "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to "
               "get the "
               "full\nreference device.\n";
    case E_OUTOFMEMORY:
        return "Not enough memory.";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "Not enough video memory.";
    default:
        return "Generic application error. Enable\ndebug output for detailed information.";
    }
}

// Appended to every Fatal report; ReferenceNote is appended only to FallbackToReference warnings.
constexpr const char* ExitNote = "\n\nThis sample will now exit.";
constexpr const char* ReferenceNote =
    "\n\nSwitching to the reference rasterizer,\na software device that implements "
    "the entire\nDirect3D feature set, but runs very slowly.";

/// A failed reset keeps the out-of-video-memory code; every other code becomes DeviceResetFailed.
HRESULT AsResetFailure(HRESULT code) {
    // For example, E_OUTOFMEMORY from Reset is reported as "Could not reset the Direct3D device."
    // rather than "Not enough memory.".
    return code == D3DERR_OUTOFVIDEOMEMORY ? D3DERR_OUTOFVIDEOMEMORY : ShellError::DeviceResetFailed;
}

// Gives an empty string for any other device type, so deviceText then begins with the
// vertex-processing suffix.
const char* DeviceTypeText(D3DDEVTYPE type) {
    switch (type) {
    case D3DDEVTYPE_HAL:
        return "HAL";
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_SW:
        return "SW";
    default:
        return "";
    }
}

/// The name of a format without its "D3DFMT_" prefix.
const char* FormatName(D3DFORMAT format) {
    return FormatLabel(format, false);
}

// Installed by the constructor; answering IDCANCEL makes RunSettingsDialog keep the current choice
// until another dialog function is put into settingsDialog.
int DefaultSettingsDialog(DeviceCatalog&, DeviceChoice*, HWND) {
    return IDCANCEL;
}

} // namespace

// Messages that arrive before a shell exists, or after its destructor cleared shellInstance, go
// straight to DefWindowProcA.
LRESULT ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!shellInstance)
        return DefWindowProcA(window, message, wParam, lParam);
    return shellInstance->HandleMessage(window, message, wParam, lParam);
}

// Turns the vertex-processing kind into creation flags and asks the shell's CheckDeviceCaps;
// without a shell every combination is rejected.
bool CapsCheckCallback(const D3DCAPS9* caps, VertexProcessing kind, D3DFORMAT backBufferFormat) {
    return shellInstance &&
           SUCCEEDED(shellInstance->CheckDeviceCaps(caps, CreationFlagsOf(kind), backBufferFormat));
}

// Starts with one pause so that active is false until Create's closing Pause(false) balances it.
AppShell::AppShell() : settingsDialog(DefaultSettingsDialog) {
    shellInstance = this;
    Pause(true);
    confineCursor = false;
}

AppShell::~AppShell() {
    // Only reached with something still held when the loop never ran to WM_CLOSE. The derived
    // part is gone, so no scene callback runs here: the objects are simply released.
    resourcesCreated = false;
    resourcesRestored = false;
    if (device) {
        device->Release();
        device = nullptr;
    }
    if (direct3d) {
        direct3d->Release();
        direct3d = nullptr;
    }
    if (window && IsWindow(window))
        DestroyWindow(window);
    window = nullptr;
    if (shellInstance == this)
        shellInstance = nullptr;
    // The counters live at file scope, so they are reset here for the next shell to start with no
    // pause and with error boxes enabled.
    pauseCount = 0;
    statsLastUpdate = 0.0;
    statsFrames = 0;
    fatalReported = false;
}

// Default hooks: every device passes the caps check and every scene step succeeds without doing
// anything.
HRESULT AppShell::CheckDeviceCaps(const D3DCAPS9*, DWORD, D3DFORMAT) {
    return S_OK;
}
HRESULT AppShell::InitScene() {
    return S_OK;
}
HRESULT AppShell::CreateDeviceResources() {
    return S_OK;
}
HRESULT AppShell::RestoreDeviceResources() {
    return S_OK;
}
HRESULT AppShell::UpdateFrame() {
    return S_OK;
}
HRESULT AppShell::RenderFrame() {
    return S_OK;
}
HRESULT AppShell::InvalidateDeviceResources() {
    return S_OK;
}
HRESULT AppShell::DeleteDeviceResources() {
    return S_OK;
}
HRESULT AppShell::ShutdownScene() {
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Start-up.

HRESULT AppShell::FailCreate(HRESULT code) {
    // Dropping the Direct3D object makes a later Create start with a fresh one, since Create only
    // calls Direct3DCreate9 when direct3d is null.
    if (direct3d) {
        direct3d->Release();
        direct3d = nullptr;
    }
    return ReportError(code, ReportKind::Fatal);
}

// The order matters: the catalog needs Direct3D, the choice needs the catalog and the window's
// client size, and InitializeDevice needs the choice.
HRESULT AppShell::Create(HINSTANCE instance) {
    if (!direct3d)
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d)
        return ReportError(ShellError::Direct3DUnavailable, ReportKind::Fatal);

    // Both must be set before Populate, which reaches the shell's CheckDeviceCaps through the
    // callback.
    catalog.direct3d = direct3d;
    catalog.capsCheck = CapsCheckCallback;
    HRESULT hr = catalog.Populate();
    if (FAILED(hr))
        return FailCreate(hr);

    // A window already assigned before Create is used as it is; only a null window causes the
    // class to be registered and a window created.
    if (!window) {
        WNDCLASSA windowClass;
        windowClass.style = 0;
        windowClass.lpfnWndProc = ShellWindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, IconResource);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = WindowClassName;
        RegisterClassA(&windowClass);

        windowStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        HMENU menu = LoadMenuA(instance, MenuResource);
        RECT rect{0, 0, static_cast<LONG>(initialWidth) + ExtraClientSize,
                  static_cast<LONG>(initialHeight) + ExtraClientSize};
        AdjustWindowRect(&rect, windowStyle, menu != nullptr);
        window = CreateWindowExA(0, WindowClassName, title, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                 Width(rect), Height(rect), nullptr, menu, instance, nullptr);
    }
    // With no separate focus window, the device window also gets the focus role in CreateDevice.
    if (!focusWindow)
        focusWindow = window;

    // Read back from the real window because windowStyle, windowBounds and clientRect are what
    // windowed mode restores, and PickWindowedChoice takes the back buffer size from clientRect.
    windowStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    GetWindowRect(window, &windowBounds);
    GetClientRect(window, &clientRect);

    hr = ChooseStartupSettings();
    if (FAILED(hr))
        return FailCreate(hr);

    ClockControl(ClockCommand::Start);

    hr = InitScene();
    if (FAILED(hr))
        return FailCreate(hr);
    hr = InitializeDevice();
    if (FAILED(hr))
        return FailCreate(hr);

    // Balances the pause taken in the constructor, letting Run switch from blocking GetMessageA to
    // polling and rendering.
    Pause(false);
    return S_OK;
}

// Both pickers run so both halves of choice are filled; the windowed picker runs last and leaves
// isWindowed true, which the tests below overturn. With both found and preferFullscreen false the
// app starts windowed; with only a fullscreen combo it starts fullscreen.
HRESULT AppShell::ChooseStartupSettings() {
    const bool foundFullscreen = PickFullscreenChoice(false, false);
    const bool foundWindowed = PickWindowedChoice(false, false);
    if (preferFullscreen && foundFullscreen)
        choice.isWindowed = false;
    if (!foundWindowed && foundFullscreen)
        choice.isWindowed = false;
    return foundWindowed || foundFullscreen ? S_OK : ShellError::NothingSuitable;
}

// Searches only for windowed combos whose adapter format equals adapter 0's desktop format. The
// first match is taken, a HAL combo replaces a non-HAL one, and a HAL combo whose back buffer
// format equals the adapter format replaces any best and ends the search at once.
bool AppShell::PickWindowedChoice(bool requireHal, bool requireReference) {
    D3DDISPLAYMODE desktop{};
    if (!direct3d || FAILED(direct3d->GetAdapterDisplayMode(0, &desktop)))
        return false;

    AdapterEntry* bestAdapter = nullptr;
    DeviceEntry* bestDevice = nullptr;
    FormatCombo* best = nullptr;
    for (const auto& adapter : catalog.adapters) {
        for (const auto& entry : adapter->devices) {
            if ((requireHal && entry->deviceType != D3DDEVTYPE_HAL) ||
                (requireReference && entry->deviceType != D3DDEVTYPE_REF))
                continue;
            for (const auto& combo : entry->combos) {
                if (!combo->isWindowedCombo || combo->adapterFormat != desktop.Format)
                    continue;
                const bool hal = combo->deviceType == D3DDEVTYPE_HAL;
                const bool sameFormats = combo->backBufferFormat == combo->adapterFormat;
                if (!best || (best->deviceType != D3DDEVTYPE_HAL && hal) || (hal && sameFormats)) {
                    bestAdapter = adapter.get();
                    bestDevice = entry.get();
                    best = combo.get();
                }
                // The goto leaves all three loops at the first ideal combo, so later adapters are
                // never examined.
                if (hal && sameFormats)
                    goto found;
            }
        }
    }
found:
    if (!best)
        return false;

    choice.isWindowed = true;
    choice.windowedAdapter = bestAdapter;
    choice.windowedDevice = bestDevice;
    choice.windowedCombo = best;
    choice.windowedMode = desktop;
    // The windowed back buffer takes the current client size, so clientRect must be read before
    // this runs.
    choice.windowedWidth = Width(clientRect);
    choice.windowedHeight = Height(clientRect);
    // Each setting takes the first entry of the combo's list; multisample quality always starts at
    // 0.
    if (catalog.wantsDepthBuffer)
        choice.windowedDepthFormat = best->depthFormats.front();
    choice.windowedMultisample = best->multisampleTypes.front();
    choice.windowedMultisampleQuality = 0;
    choice.windowedVertexProcessing = best->vertexProcessingKinds.front();
    choice.windowedPresentInterval = best->presentIntervals.front();
    return true;
}

// Ranks fullscreen combos per adapter against that adapter's own desktop mode: HAL beats non-HAL,
// a HAL whose adapter format matches the desktop beats one that does not, and a HAL matching both
// desktop and back buffer format is taken and ends the search.
bool AppShell::PickFullscreenChoice(bool requireHal, bool requireReference) {
    if (!direct3d)
        return false;
    AdapterEntry* bestAdapter = nullptr;
    DeviceEntry* bestDevice = nullptr;
    FormatCombo* best = nullptr;
    D3DDISPLAYMODE bestDesktop{};
    for (const auto& adapter : catalog.adapters) {
        D3DDISPLAYMODE desktop{};
        direct3d->GetAdapterDisplayMode(adapter->ordinal, &desktop);
        for (const auto& entry : adapter->devices) {
            if ((requireHal && entry->deviceType != D3DDEVTYPE_HAL) ||
                (requireReference && entry->deviceType != D3DDEVTYPE_REF))
                continue;
            for (const auto& combo : entry->combos) {
                if (combo->isWindowedCombo)
                    continue;
                const bool hal = combo->deviceType == D3DDEVTYPE_HAL;
                const bool matchesDesktop = combo->adapterFormat == desktop.Format;
                const bool matchesBackBuffer = combo->backBufferFormat == combo->adapterFormat;
                if (!best || (best->deviceType != D3DDEVTYPE_HAL && hal) ||
                    (hal && matchesDesktop && best->adapterFormat != desktop.Format) ||
                    (hal && matchesDesktop && matchesBackBuffer)) {
                    bestAdapter = adapter.get();
                    bestDevice = entry.get();
                    best = combo.get();
                    bestDesktop = desktop;
                }
                if (hal && matchesDesktop && matchesBackBuffer)
                    goto found;
            }
        }
    }
found:
    if (!best)
        return false;

    // Chooses a display mode in the chosen adapter format. An exact desktop size and refresh match
    // wins at once; otherwise the last mode of desktop width, or of desktop size with a higher
    // refresh, is kept. Example: desktop 1024x768 at 60 Hz, modes 640x480@60, 1024x768@75,
    // 1024x768@60: 640x480 is taken while mode is empty, 1024x768@75 replaces it, then 1024x768@60
    // matches exactly and stops.
    D3DDISPLAYMODE mode{};
    for (const D3DDISPLAYMODE& candidate : bestAdapter->displayModes) {
        if (candidate.Format != best->adapterFormat)
            continue;
        const bool sameSize = candidate.Width == bestDesktop.Width && candidate.Height == bestDesktop.Height;
        if (sameSize && candidate.RefreshRate == bestDesktop.RefreshRate) {
            mode = candidate;
            break;
        }
        if ((sameSize && candidate.RefreshRate > mode.RefreshRate) || candidate.Width == bestDesktop.Width ||
            mode.Width == 0)
            mode = candidate;
    }

    choice.isWindowed = false;
    choice.fullscreenAdapter = bestAdapter;
    choice.fullscreenDevice = bestDevice;
    choice.fullscreenCombo = best;
    choice.fullscreenMode = mode;
    if (catalog.wantsDepthBuffer)
        choice.fullscreenDepthFormat = best->depthFormats.front();
    choice.fullscreenMultisample = best->multisampleTypes.front();
    choice.fullscreenMultisampleQuality = 0;
    choice.fullscreenVertexProcessing = best->vertexProcessingKinds.front();
    // Fullscreen always starts with the default present interval instead of the combo's first one.
    choice.fullscreenPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The device.

void AppShell::FillPresentParameters() {
    const FormatCombo* combo = choice.CurrentCombo();
    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.Windowed = choice.isWindowed;
    presentParams.BackBufferCount = 1;
    presentParams.MultiSampleType = choice.CurrentMultisample();
    presentParams.MultiSampleQuality = choice.CurrentMultisampleQuality();
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = window;
    presentParams.EnableAutoDepthStencil = catalog.wantsDepthBuffer;
    if (catalog.wantsDepthBuffer) {
        presentParams.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
        presentParams.AutoDepthStencilFormat = choice.CurrentDepthFormat();
    } else {
        presentParams.Flags = 0;
    }
    presentParams.BackBufferFormat = combo ? combo->backBufferFormat : D3DFMT_UNKNOWN;
    // Windowed back buffers follow the client area with refresh rate 0; fullscreen takes the size
    // and refresh rate of the chosen display mode.
    if (choice.isWindowed) {
        presentParams.BackBufferWidth = static_cast<UINT>(Width(clientRect));
        presentParams.BackBufferHeight = static_cast<UINT>(Height(clientRect));
        presentParams.FullScreen_RefreshRateInHz = 0;
    } else {
        presentParams.BackBufferWidth = choice.fullscreenMode.Width;
        presentParams.BackBufferHeight = choice.fullscreenMode.Height;
        presentParams.FullScreen_RefreshRateInHz = choice.fullscreenMode.RefreshRate;
    }
    // Unpaced presentation overrides both the chosen interval and frameRateCap.
    presentParams.PresentationInterval =
        unpacedPresentation ? D3DPRESENT_INTERVAL_IMMEDIATE : choice.CurrentPresentInterval();
    presentParams.PresentRateCap = unpacedPresentation ? 0 : frameRateCap;
}

// Puts the window back at the bounds last recorded in windowed mode and takes it out of the
// topmost band that fullscreen may have left.
void AppShell::RestoreWindowBounds() {
    SetWindowPos(window, HWND_NOTOPMOST, windowBounds.left, windowBounds.top, Width(windowBounds),
                 Height(windowBounds), SWP_SHOWWINDOW);
}

// Example: a HAL device created with hardware and pure-device flags gives "HAL (pure hw vp): "
// followed by the adapter description; non-HAL devices get the "simulated" wording and no
// description.
void AppShell::BuildDeviceText(D3DDEVTYPE type, DWORD flags) {
    const bool hal = type == D3DDEVTYPE_HAL;
    const bool hardware = flags & D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const char* suffix = "";
    if (hardware && (flags & D3DCREATE_PUREDEVICE))
        suffix = hal ? " (pure hw vp)" : " (simulated pure hw vp)";
    else if (hardware)
        suffix = hal ? " (hw vp)" : " (simulated hw vp)";
    else if (flags & D3DCREATE_MIXED_VERTEXPROCESSING)
        suffix = hal ? " (mixed vp)" : " (simulated mixed vp)";
    else if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        suffix = " (sw vp)";
    std::snprintf(deviceText, sizeof deviceText, "%s%s", DeviceTypeText(type), suffix);

    if (hal) {
        char description[512];
        // The description is copied into a bounded local buffer first, and snprintf then truncates
        // the append to whatever room deviceText has left after the type and suffix.
        CopyBounded(description, choice.CurrentAdapter()->identifier.Description, sizeof description);
        const std::size_t used = std::strlen(deviceText);
        std::snprintf(deviceText + used, sizeof deviceText - used, ": %s", description);
    }
}

// Called after each create and reset, because UpdateFrameStats reports the size and format from
// backBufferDesc; the surface reference that GetBackBuffer adds is released at once.
void AppShell::ReadBackBufferDesc() {
    Direct3DSurface* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
        backBuffer->GetDesc(&backBufferDesc);
        backBuffer->Release();
    }
}

// In fullscreen, with cursorInFullscreen set, the window class cursor is handed to the device
// cursor. With confineCursor set, fullscreen clips the cursor to the window and windowed mode
// releases the clip.
void AppShell::ApplyCursorSettings() {
    if (cursorInFullscreen && !windowed) {
        const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCL_HCURSOR));
        ApplyCursor(device, cursor, true);
        device->ShowCursor(TRUE);
    }
    if (confineCursor) {
        if (windowed) {
            ClipCursor(nullptr);
        } else {
            RECT bounds{};
            GetWindowRect(window, &bounds);
            ClipCursor(&bounds);
        }
    }
}

// Builds the device for the current choice and runs the create and restore hooks. On failure of a
// HAL device, except for missing media, it switches to a windowed reference choice and calls
// itself once more; that retry uses a REF device, so a second failure returns without recursing
// again.
HRESULT AppShell::InitializeDevice() {
    AdapterEntry* adapter = choice.CurrentAdapter();
    DeviceEntry* deviceEntry = choice.CurrentDevice();
    windowed = choice.isWindowed;
    if (!direct3d || !adapter || !deviceEntry || !choice.CurrentCombo())
        return ShellError::NothingSuitable;

    AdaptWindowForModeChange();
    FillPresentParameters();

    // Only a warning: creation still goes ahead on the reduced reference device.
    if (deviceEntry->caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE)
        ReportError(ShellError::ReferenceStubOnly, ReportKind::Warning);

    const DWORD flags = CreationFlagsOf(choice.CurrentVertexProcessing());
    HRESULT hr = direct3d->CreateDevice(choice.CurrentOrdinal(), deviceEntry->deviceType, focusWindow, flags,
                                        &presentParams, &device);
    if (SUCCEEDED(hr)) {
        if (windowed)
            RestoreWindowBounds();
        device->GetDeviceCaps(&deviceCaps);
        behaviorFlags = flags;
        BuildDeviceText(deviceEntry->deviceType, flags);
        ReadBackBufferDesc();
        ApplyCursorSettings();

        hr = CreateDeviceResources();
        // resourcesCreated is still false here, so DeleteDeviceResources is called directly and
        // ReleaseDevice below will not call it a second time.
        if (FAILED(hr)) {
            DeleteDeviceResources();
        } else {
            resourcesCreated = true;
            hr = RestoreDeviceResources();
            if (FAILED(hr)) {
                InvalidateDeviceResources();
            } else {
                resourcesRestored = true;
                return S_OK;
            }
        }
        ReleaseDevice();
    } else {
        // Keeps device null after a failed CreateDevice so the other methods see no device.
        device = nullptr;
    }

    // A failed hardware device falls back to the reference rasterizer, unless media are missing
    // (the reference device would not find them either).
    if (hr == ShellError::MediaMissing || hr == E_FILE_NOT_FOUND || deviceEntry->deviceType != D3DDEVTYPE_HAL)
        return hr;
    // Requires a REF device; with none in the catalog the original error is returned.
    if (!PickWindowedChoice(false, true))
        return hr;
    // The reference retry always runs windowed, so the window gets its framed style and saved
    // bounds back first.
    windowed = true;
    AdaptWindowForModeChange();
    RestoreWindowBounds();
    ReportError(hr, ReportKind::FallbackToReference);
    return InitializeDevice();
}

// Invalidates before deleting, clearing each flag before calling its hook, so every hook runs at
// most once per matching create or restore.
void AppShell::ReleaseDevice() {
    if (!device)
        return;
    if (resourcesRestored) {
        resourcesRestored = false;
        InvalidateDeviceResources();
    }
    if (resourcesCreated) {
        resourcesCreated = false;
        DeleteDeviceResources();
    }
    device->Release();
    device = nullptr;
}

// Default-pool resources must be released before Reset, hence the invalidate first. A failed Reset
// returns its raw code, which callers map through AsResetFailure.
HRESULT AppShell::ResetDevice() {
    if (!device)
        return D3DERR_INVALIDCALL;
    if (resourcesRestored) {
        resourcesRestored = false;
        InvalidateDeviceResources();
    }
    HRESULT hr = device->Reset(&presentParams);
    if (FAILED(hr))
        return hr;
    ReadBackBufferDesc();
    ApplyCursorSettings();

    hr = RestoreDeviceResources();
    if (FAILED(hr)) {
        InvalidateDeviceResources();
        return hr;
    }
    resourcesRestored = true;

    // When animation is off, stepOnce makes the next RenderOneFrame call UpdateFrame once, so a
    // paused scene still gets an update after the reset.
    if (!animating) {
        stepOnce = true;
        ClockControl(ClockCommand::Start);
        ClockControl(ClockCommand::Stop);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// The loop.

int AppShell::Run() {
    HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), IDR_ACCELERATORS);
    MSG message{};
    // Starting from WM_NULL lets the loop test pass on the first pass whatever the priming peek
    // finds.
    message.message = WM_NULL;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);

    while (message.message != WM_QUIT) {
        bool taken = false;
        if (active) {
            taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0;
        } else if (GetMessageA(&message, nullptr, 0, 0) == -1) {
            // Nothing can ever arrive: end the application instead of spinning.
            message.message = WM_NULL;
            if (window)
                SendMessageA(window, WM_CLOSE, 0, 0);
            else
                PostQuitMessage(0);
        } else {
            taken = true;
        }

        if (taken) {
            // A message turned into an accelerator command is not dispatched a second time.
            if (!(accelerators && window && TranslateAcceleratorA(window, accelerators, &message))) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else {
            if (lost)
                std::this_thread::sleep_for(LostDevicePause);
            // Any failed frame ends the application through the same WM_CLOSE path the menu uses.
            if (active && FAILED(RenderOneFrame()))
                SendMessageA(window, WM_CLOSE, 0, 0);
        }
    }

    if (accelerators)
        DestroyAcceleratorTable(accelerators);
    // The wParam of WM_QUIT is the exit code; both quit paths in this file post 0.
    return static_cast<int>(message.wParam);
}

// While lost, DEVICELOST means wait and render nothing, DEVICENOTRESET triggers a reset, and any
// other failure is returned so Run closes the window.
HRESULT AppShell::RenderOneFrame() {
    if (!device)
        return S_OK;
    if (lost) {
        const HRESULT level = device->TestCooperativeLevel();
        if (level == D3DERR_DEVICELOST)
            return S_OK;
        if (level == D3DERR_DEVICENOTRESET) {
            // The desktop mode may have changed while the device was lost, so windowed mode
            // re-reads it and uses its format for the back buffer before resetting.
            if (windowed) {
                direct3d->GetAdapterDisplayMode(choice.CurrentOrdinal(), &choice.windowedMode);
                presentParams.BackBufferFormat = choice.windowedMode.Format;
            }
            return ResetDevice();
        }
        if (FAILED(level))
            return level;
        lost = false;
    }

    const auto time = static_cast<float>(ClockControl(ClockCommand::Running));
    const auto delta = static_cast<float>(ClockControl(ClockCommand::Delta));
    // An animating frame with no elapsed time is skipped entirely: no update, render, statistics
    // or present.
    if (delta == 0.0f && animating)
        return S_OK;

    HRESULT hr;
    // Rendering happens every frame, but UpdateFrame runs only while animating or for the single
    // step that stepOnce asks for.
    if (animating || stepOnce) {
        appTime = time;
        frameDelta = delta;
        hr = UpdateFrame();
        if (FAILED(hr))
            return hr;
        stepOnce = false;
    }
    hr = RenderFrame();
    if (FAILED(hr))
        return hr;
    UpdateFrameStats();

    // Only DEVICELOST from Present changes state; the next frame then takes the lost path above.
    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
        lost = true;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Window messages, pause and screen modes.

LRESULT AppShell::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The messages handled here keep pause counts, cursor, window size and the device in step with
    // what the user does to the window.
    switch (message) {
    case WM_PAINT:
        // While paused the loop does not render, so a paint redraws the last scene, but only with
        // resources both created and restored.
        if (device && !active && resourcesCreated && resourcesRestored) {
            RenderFrame();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        break;

    case WM_SIZE:
        // The windowed style is recorded so AdaptWindowForModeChange can restore it after
        // fullscreen.
        if (windowed && window)
            windowStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
        // isMinimized makes each minimize pause matched by exactly one Pause(false), whether the
        // window comes back restored or maximized; a restore from maximized only rechecks the
        // size.
        if (wParam == SIZE_MINIMIZED) {
            if (confineCursor && !windowed)
                ClipCursor(nullptr);
            Pause(true);
            isMinimized = true;
            isMaximized = false;
        } else if (wParam == SIZE_MAXIMIZED) {
            if (isMinimized)
                Pause(false);
            isMinimized = false;
            isMaximized = true;
            CheckWindowSize();
        } else if (wParam == SIZE_RESTORED) {
            if (isMaximized) {
                isMaximized = false;
                CheckWindowSize();
            } else if (isMinimized) {
                Pause(false);
                isMinimized = false;
                CheckWindowSize();
            }
        }
        break;

    case WM_GETMINMAXINFO:
        if (lParam) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize.x = 100;
            limits->ptMinTrackSize.y = 100;
        }
        break;

    // In fullscreen the Windows cursor is hidden and only the device cursor is shown, if it is
    // enabled.
    case WM_SETCURSOR:
        if (active && !windowed) {
            SetCursor(nullptr);
            if (cursorInFullscreen && device)
                device->ShowCursor(TRUE);
            return TRUE;
        }
        break;

    case WM_NCHITTEST:
        // Reporting every point as client area in fullscreen keeps the borderless popup from being
        // dragged or resized.
        if (!windowed)
            return HTCLIENT;
        break;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_CHANGEDEVICE:
            Pause(true);
            RunSettingsDialog();
            Pause(false);
            return 0;
        case IDM_TOGGLEFULLSCREEN:
            Pause(true);
            if (FAILED(SwitchScreenMode()))
                ReportError(ShellError::DeviceResetFailed, ReportKind::Fatal);
            Pause(false);
            return 0;
        case IDM_EXIT:
        case IDM_BACK:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
        break;

    case WM_SYSCOMMAND:
        // Fullscreen ignores moving, sizing, maximizing, the keyboard menu and monitor power-down
        // requests.
        if (!windowed && (wParam == SC_MOVE || wParam == SC_SIZE || wParam == SC_MAXIMIZE ||
                          wParam == SC_KEYMENU || wParam == SC_MONITORPOWER))
            return 1;
        break;

    case WM_MOUSEMOVE:
        if (active && device) {
            POINT cursor{};
            GetCursorPos(&cursor);
            // Fullscreen converts the cursor to client coordinates; windowed mode passes screen
            // coordinates to the device.
            if (!windowed)
                ScreenToClient(window, &cursor);
            device->SetCursorPosition(cursor.x, cursor.y, 0);
        }
        break;

    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        Pause(true);
        break;

    case WM_EXITMENULOOP:
        Pause(false);
        break;

    // Sizes set during a drag are not acted on while it runs, so the new client size is checked
    // once the drag ends.
    case WM_EXITSIZEMOVE:
        Pause(false);
        CheckWindowSize();
        break;

    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return TRUE;
        break;

    // Tears down in dependency order: device and its resource hooks, then Direct3D, then the
    // scene. window is nulled so later reports and the destructor do not touch the destroyed
    // window.
    case WM_CLOSE: {
        ReleaseDevice();
        if (direct3d) {
            direct3d->Release();
            direct3d = nullptr;
        }
        ShutdownScene();
        if (HMENU menu = GetMenu(hwnd))
            DestroyMenu(menu);
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        window = nullptr;
        return 0;
    }

    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Pauses nest: a dialog opened while minimized raises the count to 2, and its Pause(false) leaves
// the shell paused at 1. The clock stops only on the first pause and restarts only when the count
// returns to 0.
void AppShell::Pause(bool pause) {
    // A resume without a pending request leaves the count at 0 rather than wrapping around,
    // which would leave the shell inactive for good.
    if (pause)
        ++pauseCount;
    else if (pauseCount > 0)
        --pauseCount;
    active = pauseCount == 0;
    if (pause && pauseCount == 1 && animating)
        ClockControl(ClockCommand::Stop);
    if (pauseCount == 0 && animating)
        ClockControl(ClockCommand::Start);
}

// savedMenu is non-null only while fullscreen, so repeated calls in one mode neither save the menu
// twice nor lose it.
HRESULT AppShell::AdaptWindowForModeChange() {
    if (windowed) {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(windowStyle));
        if (savedMenu) {
            SetMenu(window, savedMenu);
            savedMenu = nullptr;
        }
    } else {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(FullscreenStyle));
        if (!savedMenu) {
            savedMenu = GetMenu(window);
            SetMenu(window, nullptr);
        }
    }
    return S_OK;
}

// The old size is taken before the suppressResize test, and while a mode switch sets
// suppressResize the recorded windowed bounds and client size are left alone.
HRESULT AppShell::CheckWindowSize() {
    const int oldWidth = Width(clientRect);
    const int oldHeight = Height(clientRect);
    if (suppressResize)
        return S_OK;
    GetWindowRect(window, &windowBounds);
    GetClientRect(window, &clientRect);
    // Example: a client area changed from 800x600 to 1024x768 gives a 1024x768 back buffer and a
    // device reset; an unchanged size does nothing.
    if (Width(clientRect) == oldWidth && Height(clientRect) == oldHeight)
        return S_OK;

    Pause(true);
    presentParams.BackBufferWidth = static_cast<UINT>(Width(clientRect));
    presentParams.BackBufferHeight = static_cast<UINT>(Height(clientRect));
    HRESULT hr = S_OK;
    if (device) {
        hr = ResetDevice();
        if (FAILED(hr)) {
            hr = AsResetFailure(hr);
            ReportError(hr, ReportKind::Fatal);
        }
    }
    Pause(false);
    return hr;
}

// Toggles between the two halves of choice. When the target uses the same adapter ordinal and
// device type the device is reset with new parameters, otherwise it is rebuilt. S_FALSE, a success
// code, means there was nothing to switch to.
HRESULT AppShell::SwitchScreenMode() {
    const FormatCombo* leaving = choice.CurrentCombo();
    const FormatCombo* target = windowed ? choice.fullscreenCombo : choice.windowedCombo;
    if (!leaving || !target)
        return S_FALSE; // the other half was never found: there is nothing to switch to

    const UINT oldOrdinal = leaving->ordinal;
    const D3DDEVTYPE oldType = leaving->deviceType;
    Pause(true);
    suppressResize = true;
    windowed = !windowed;
    choice.isWindowed = windowed;
    AdaptWindowForModeChange();

    HRESULT hr;
    if (target->ordinal == oldOrdinal && target->deviceType == oldType) {
        FillPresentParameters();
        hr = ResetDevice();
    } else {
        ReleaseDevice();
        hr = InitializeDevice();
    }

    if (FAILED(hr)) {
        hr = AsResetFailure(hr);
        suppressResize = false;
        // After a failure the window always gets its framed style and windowed bounds back before
        // the fatal report closes it.
        if (!windowed) {
            windowed = true;
            choice.isWindowed = true;
            AdaptWindowForModeChange();
            RestoreWindowBounds();
        }
        return ReportError(hr, ReportKind::Fatal);
    }

    suppressResize = false;
    if (windowed)
        RestoreWindowBounds();
    Pause(false);
    return S_OK;
}

// Re-picks a windowed choice without requiring HAL and rebuilds the device; E_FAIL when no
// windowed combo exists at all.
HRESULT AppShell::EnsureWindowed() {
    if (windowed)
        return S_OK;
    if (!PickWindowedChoice(false, false))
        return E_FAIL;
    windowed = true;
    Pause(true);
    ReleaseDevice();
    const HRESULT hr = InitializeDevice();
    if (FAILED(hr))
        return ReportError(hr, ReportKind::Fatal);
    Pause(false);
    return S_OK;
}

// The dialog is only shown over a windowed device; it edits a copy, so a cancel leaves choice
// untouched, while OK rebuilds the device from the edited choice.
HRESULT AppShell::RunSettingsDialog() {
    if (!windowed) {
        if (FAILED(SwitchScreenMode())) {
            ReportError(ShellError::DeviceResetFailed, ReportKind::Fatal);
            return E_FAIL;
        }
        // SwitchScreenMode returned S_FALSE, which is a success, so this check is what notices
        // that no windowed half exists.
        if (!windowed)
            return S_OK; // no windowed combination to show the dialog over
    }

    DeviceChoice edited = choice;
    if (!settingsDialog || settingsDialog(catalog, &edited, window) != IDOK)
        return S_OK;

    choice = edited;
    windowed = choice.isWindowed;
    ReleaseDevice();
    HRESULT hr = InitializeDevice();
    if (FAILED(hr)) {
        hr = AsResetFailure(hr);
        if (!windowed) {
            windowed = true;
            choice.isWindowed = true;
            AdaptWindowForModeChange();
            RestoreWindowBounds();
        }
        return ReportError(hr, ReportKind::Fatal);
    }

    if (!animating) {
        stepOnce = true;
        ClockControl(ClockCommand::Start);
        ClockControl(ClockCommand::Stop);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Statistics and error reports.

void AppShell::UpdateFrameStats() {
    const double now = ClockControl(ClockCommand::Absolute);
    ++statsFrames;
    if (now - statsLastUpdate <= 1.0)
        return;

    frameRate = static_cast<float>(statsFrames / (now - statsLastUpdate));
    statsLastUpdate = now;
    statsFrames = 0;

    const D3DFORMAT displayFormat = choice.CurrentDisplayMode().Format;
    char formatPart[100];
    if (displayFormat == backBufferDesc.Format)
        CopyBounded(formatPart, FormatName(displayFormat), sizeof formatPart);
    else
        std::snprintf(formatPart, sizeof formatPart, "backbuf %s, adapter %s",
                      FormatName(backBufferDesc.Format), FormatName(displayFormat));

    char depthPart[100] = "";
    if (catalog.wantsDepthBuffer)
        std::snprintf(depthPart, sizeof depthPart, " (%s)", FormatName(choice.CurrentDepthFormat()));

    char multisamplePart[32] = "";
    const D3DMULTISAMPLE_TYPE multisample = choice.CurrentMultisample();
    // For the 2 to 16 sample types the enum value equals the sample count, so it is printed
    // directly, as in " (4x Multisample)".
    if (multisample == D3DMULTISAMPLE_NONMASKABLE)
        CopyBounded(multisamplePart, " (Nonmaskable Multisample)", sizeof multisamplePart);
    else if (multisample >= D3DMULTISAMPLE_2_SAMPLES && multisample <= D3DMULTISAMPLE_16_SAMPLES)
        std::snprintf(multisamplePart, sizeof multisamplePart, " (%ux Multisample)",
                      static_cast<UINT>(multisample));

    char text[256];
    std::snprintf(text, sizeof text, "%.02f fps (%ux%u), %s%s%s", frameRate, backBufferDesc.Width,
                  backBufferDesc.Height, formatPart, depthPart, multisamplePart);
    CopyBounded(statsText, text, sizeof statsText);
}

// Returns the code unchanged so callers can write return ReportError(...). A fatal report also
// sends WM_CLOSE, which releases the device and posts the quit; after it every further report is
// silent.
HRESULT AppShell::ReportError(HRESULT code, ReportKind kind) {
    if (fatalReported)
        return code;

    std::string text = MessageFor(code);
    if (kind == ReportKind::Fatal) {
        fatalReported = true;
        text += ExitNote;
        MessageBoxA(nullptr, text.c_str(), title, MB_ICONERROR | MB_OK);
        if (window)
            SendMessageA(window, WM_CLOSE, 0, 0);
    } else {
        if (kind == ReportKind::FallbackToReference)
            text += ReferenceNote;
        MessageBoxA(nullptr, text.c_str(), title, MB_ICONWARNING | MB_OK);
    }
    return code;
}
