#pragma once
// The base class of the application object: it owns the main window, the Direct3D object and
// device, the device catalogue and the current device choice, and runs the message and frame
// loop. A derived class supplies the scene through the virtual callbacks and may extend the
// window procedure. Exactly one shell exists per process; everything runs on the thread that
// calls Create and Run.
//
// Pairing of device resources: resourcesCreated goes true only after CreateDeviceResources
// succeeded and false just before DeleteDeviceResources; resourcesRestored likewise for
// RestoreDeviceResources and InvalidateDeviceResources. Every successful create or restore is
// therefore followed by exactly one delete or invalidate.
#include "platform/adapter/Direct3D.h"
#include "platform/window/Window.h"
#include "shell/DeviceCatalog.h"
#include "shell/DeviceChoice.h"
#include "shell/ShellError.h"

#include <functional>

class AppShell;

/// The one shell of the process, set by its constructor; ShellWindowProc and CapsCheckCallback
/// reach the shell only through it.
extern AppShell* shellInstance;

/// The class window procedure: every message goes to HandleMessage of shellInstance (default
/// handling when there is no shell).
LRESULT ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// The catalogue's veto: true when CheckDeviceCaps of shellInstance accepts the capabilities with
/// the creation flags of kind and the back-buffer format.
bool CapsCheckCallback(const D3DCAPS9* caps, VertexProcessing kind, D3DFORMAT backBufferFormat);

/// Runs the device settings dialog over the catalogue on a copy of the choice, owned by a window;
/// returns IDOK (the copy holds the new choice) or IDCANCEL.
using SettingsDialogRunner = std::function<int(DeviceCatalog& catalog, DeviceChoice* choice, HWND owner)>;

class AppShell {
public:
    /// Sets the defaults below, stores this in shellInstance and takes the first pause request,
    /// so the shell stays inactive until Create finishes.
    AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    DeviceCatalog catalog;          ///< adapters, device types, display modes, format combinations
    DeviceChoice choice{};          ///< current choice, windowed and fullscreen halves
    bool windowed = true;           ///< the device currently runs in a window
    bool active = false;            ///< no pause request is outstanding; the loop renders
    bool lost = false;              ///< Present reported the device lost
    bool isMinimized = false;       ///< window minimised
    bool isMaximized = false;       ///< window maximised
    bool suppressResize = false;    ///< size checks do nothing while a screen-mode switch runs
    bool resourcesCreated = false;  ///< CreateDeviceResources succeeded; DeleteDeviceResources is owed
    bool resourcesRestored = false; ///< RestoreDeviceResources succeeded; InvalidateDeviceResources is owed
    bool animating = true;          ///< the clock runs and UpdateFrame is called every frame
    bool stepOnce = false;          ///< call UpdateFrame once more although not animating
    D3DPRESENT_PARAMETERS presentParams{}; ///< parameters for CreateDevice and Reset
    HWND window = nullptr;                 ///< device window
    HWND focusWindow = nullptr;       ///< focus window for CreateDevice; becomes window when null at Create
    HMENU savedMenu = nullptr;        ///< menu taken off the window while fullscreen
    Direct3D* direct3d = nullptr;     ///< owned reference; Create makes it unless a derived class set one
    Direct3DDevice* device = nullptr; ///< owned reference
    D3DCAPS9 deviceCaps{};            ///< capabilities of the created device
    D3DSURFACE_DESC backBufferDesc{}; ///< back buffer 0 after each creation or reset
    DWORD behaviorFlags = 0;          ///< creation flags the device was made with
    DWORD windowStyle = 0;            ///< window style, restored when going back to windowed
    RECT windowBounds{};              ///< window rectangle in screen coordinates while windowed
    RECT clientRect{};                ///< client rectangle
    float appTime = 0;                ///< running-clock seconds handed to the last UpdateFrame
    float frameDelta = 0;             ///< seconds between the last two frames, handed to the last UpdateFrame
    float frameRate = 0;              ///< frames per second
    char deviceText[90] = "";         ///< device description, built by InitializeDevice
    char statsText[90] = "";          ///< frame statistics, built by UpdateFrameStats
    const char* title = "D3D9 Application"; ///< window title; caption of every message box
    UINT initialWidth = 400;                ///< requested client width, before the 200 added by Create
    UINT initialHeight = 300;               ///< requested client height, before the 200 added by Create
    bool cursorInFullscreen = false;        ///< show the device cursor when fullscreen
    bool confineCursor = false;             ///< clip the cursor to the window when fullscreen
    bool preferFullscreen = false;          ///< start fullscreen when a fullscreen choice exists
    /// Present without waiting for the display (D3DPRESENT_INTERVAL_IMMEDIATE) whatever the choice
    /// says; for tests and benchmarks, which must ask for it explicitly.
    bool unpacedPresentation = false;
    /// At most this many presents per second in place of the display's own pace (where the
    /// display also throttles, the lower of the two); 0: the display's pace.
    UINT frameRateCap = 0;
    /// Shows the settings dialog for RunSettingsDialog; the default ends as if cancelled.
    SettingsDialogRunner settingsDialog;

    /// How a modal loop (the settings dialog) behaves for a host that counts frames and feeds
    /// input itself (a played or recorded input file, a frame limit).
    struct ModalHooks {
        /// Draw a frame on every pass instead of waiting for messages, so frames count time.
        bool drawEveryPass = false;
        /// Called after each frame the loop draws, before it is presented.
        std::function<void()> frameDrawn;
        /// Sees every message for the window before the loop handles it; false drops it.
        std::function<bool(const MSG&)> admit;
    };
    ModalHooks modalHooks;

    /// Puts the window in the style of the current mode (windowed style and menu back, or the
    /// fullscreen popup style without menu). Always S_OK.
    virtual HRESULT AdaptWindowForModeChange();
    /// Counts frames and, about once a second, updates frameRate and statsText.
    virtual void UpdateFrameStats();
    /// Veto on a combination during enumeration: a failure drops that vertex-processing kind.
    virtual HRESULT CheckDeviceCaps(const D3DCAPS9* caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat);
    /// Once in Create, after the start-up choice and before any device exists.
    virtual HRESULT InitScene();
    /// Right after the device was created.
    virtual HRESULT CreateDeviceResources();
    /// After CreateDeviceResources and after every successful device reset.
    virtual HRESULT RestoreDeviceResources();
    /// Once per frame while animating (or once more after stepOnce); reads appTime and frameDelta.
    virtual HRESULT UpdateFrame();
    /// Once per frame, and on WM_PAINT while inactive.
    virtual HRESULT RenderFrame();
    /// Before every device reset, when the device is released, and after RestoreDeviceResources failed.
    virtual HRESULT InvalidateDeviceResources();
    /// When the device is released, and after CreateDeviceResources failed.
    virtual HRESULT DeleteDeviceResources();
    /// Once, while WM_CLOSE is handled, after the device and the Direct3D object are gone; must
    /// cope with a scene that was never initialised.
    virtual HRESULT ShutdownScene();
    /// Creates the Direct3D object, the catalogue, the window, the start-up choice, the scene and
    /// the device, then becomes active. A failure is reported (fatal) and returned.
    virtual HRESULT Create(HINSTANCE instance);
    /// The message and frame loop; returns the exit code of WM_QUIT.
    virtual int Run();
    /// The default window procedure of the shell.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Nestable pause: a request stops the clock at the first level, the last resume restarts it.
    virtual void Pause(bool pause);
    /// Releases what is still held (device, Direct3D object, window), clears shellInstance and
    /// returns the process-wide shell state (pause count, statistics, fatal flag) to its start.
    virtual ~AppShell();

protected:
    /// Creates the device for the current choice and its resources, falling back to a reference
    /// device when a HAL device fails for a reason other than missing media.
    HRESULT InitializeDevice();
    /// Invalidates the resources, resets the device with presentParams and restores them.
    HRESULT ResetDevice();
    /// Invalidates and deletes the resources as owed, then releases the device.
    void ReleaseDevice();
    /// Fills presentParams from the current half of choice.
    void FillPresentParameters();
    /// One pass of the frame loop: lost-device handling, clock, UpdateFrame, RenderFrame,
    /// statistics, Present.
    HRESULT RenderOneFrame();
    /// Picks both halves and the start-up mode; ShellError::NothingSuitable when neither exists.
    HRESULT ChooseStartupSettings();
    /// Fills the windowed half of choice from the catalogue; false when nothing fits.
    bool PickWindowedChoice(bool requireHal, bool requireReference);
    /// Fills the fullscreen half of choice from the catalogue; false when nothing fits.
    bool PickFullscreenChoice(bool requireHal, bool requireReference);
    /// Shows the message for code (fatal: with the exit note, then the window is closed; once a
    /// fatal report was made, nothing more is shown) and returns code.
    HRESULT ReportError(HRESULT code, ReportKind kind);
    /// Follows a changed client size with the back buffer (device reset).
    HRESULT CheckWindowSize();
    /// Switches between windowed and fullscreen; S_FALSE when the other half has no combination.
    HRESULT SwitchScreenMode();
    /// Makes sure the device runs windowed.
    HRESULT EnsureWindowed();
    /// Lets the user change the device through the settings dialog.
    HRESULT RunSettingsDialog();

private:
    void ReadBackBufferDesc();
    void ApplyCursorSettings();
    void BuildDeviceText(D3DDEVTYPE type, DWORD flags);
    void RestoreWindowBounds();
    HRESULT FailCreate(HRESULT code);
};
