#pragma once
// A small application on the shell for tests: it logs every callback by name, can make any
// callback fail, exposes the shell's internal operations, and can run a hook on each frame. The
// machines it runs on are scripted (ScriptedDirect3D) unless a test leaves direct3d null.
#include "platform/adapter/ScriptedDirect3D.h"
#include "platform/gfx/RecordingDevice.h"
#include "shell/AppShell.h"
#include "shell/ClockControl.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TestShell : public AppShell {
public:
    using AppShell::CheckWindowSize;
    using AppShell::ChooseStartupSettings;
    using AppShell::EnsureWindowed;
    using AppShell::FillPresentParameters;
    using AppShell::InitializeDevice;
    using AppShell::PickFullscreenChoice;
    using AppShell::PickWindowedChoice;
    using AppShell::ReleaseDevice;
    using AppShell::RenderOneFrame;
    using AppShell::ReportError;
    using AppShell::ResetDevice;
    using AppShell::RunSettingsDialog;
    using AppShell::SwitchScreenMode;

    /// Every callback by name, in order.
    std::vector<std::string> log;
    /// Callbacks that fail, by name, with their code.
    std::map<std::string, HRESULT> failures;
    /// Callbacks that fail once, by name, with their code.
    std::map<std::string, HRESULT> failOnce;
    /// CheckDeviceCaps rejects software vertex processing when set.
    bool rejectSoftwareVP = false;
    /// Runs after every RenderFrame with the number of frames rendered so far (1 for the first).
    std::function<void(int frame)> onFrame;
    int framesRendered = 0;

    HRESULT CheckDeviceCaps(const D3DCAPS9*, DWORD flags, D3DFORMAT) override {
        return rejectSoftwareVP && (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? E_FAIL : S_OK;
    }
    HRESULT InitScene() override { return Call("InitScene"); }
    HRESULT CreateDeviceResources() override { return Call("CreateDeviceResources"); }
    HRESULT RestoreDeviceResources() override { return Call("RestoreDeviceResources"); }
    HRESULT UpdateFrame() override { return Call("UpdateFrame"); }
    HRESULT RenderFrame() override {
        const HRESULT hr = Call("RenderFrame");
        if (device && SUCCEEDED(hr))
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        ++framesRendered;
        if (onFrame)
            onFrame(framesRendered);
        return hr;
    }
    HRESULT InvalidateDeviceResources() override { return Call("InvalidateDeviceResources"); }
    HRESULT DeleteDeviceResources() override { return Call("DeleteDeviceResources"); }
    HRESULT ShutdownScene() override { return Call("ShutdownScene"); }

    /// The log without UpdateFrame and RenderFrame entries.
    std::vector<std::string> LifecycleLog() const {
        std::vector<std::string> lifecycle;
        for (const std::string& entry : log)
            if (entry != "UpdateFrame" && entry != "RenderFrame")
                lifecycle.push_back(entry);
        return lifecycle;
    }
    /// The device as the recording device the scripted machine hands out.
    RecordingDevice* Recording() const { return dynamic_cast<RecordingDevice*>(device); }

private:
    HRESULT Call(const char* name) {
        log.push_back(name);
        if (const auto once = failOnce.find(name); once != failOnce.end()) {
            const HRESULT code = once->second;
            failOnce.erase(once);
            return code;
        }
        const auto failure = failures.find(name);
        return failure == failures.end() ? S_OK : failure->second;
    }
};

/// Drives ClockControl by hand while it lives: the counter reads now (nanoseconds, 1000 s at
/// first) and the clock starts from its initial state.
class FakeClock {
public:
    static constexpr std::int64_t Second = 1'000'000'000;
    static constexpr std::int64_t Millisecond = 1'000'000;
    FakeClock() {
        now = 1000 * Second;
        SetClockSource(&Read);
    }
    ~FakeClock() { SetClockSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    static inline std::int64_t now = 0;

private:
    static std::int64_t Read() { return now; }
};

/// Every message box shown while it lives, captured instead of shown.
class CapturedBoxes {
public:
    struct Box {
        std::string caption;
        std::string text;
        UINT type;
    };
    CapturedBoxes() {
        SetMessageBoxHook([this](const char* caption, const char* text, UINT type) {
            boxes.push_back({caption, text, type});
            return IDOK;
        });
    }
    ~CapturedBoxes() { SetMessageBoxHook({}); }
    std::vector<Box> boxes;
};

/// An adapter with one desktop mode (also its only display mode) and the given device types.
inline ScriptedAdapter ScriptedDesktop(D3DDISPLAYMODE desktop, std::vector<ScriptedDeviceType> types) {
    ScriptedAdapter adapter;
    adapter.desktop = desktop;
    adapter.modes = {desktop};
    adapter.deviceTypes = std::move(types);
    return adapter;
}

/// A typical machine: one adapter, 1024x768 at 60 Hz in X8R8G8B8, a HAL device.
inline ScriptedDirect3D* TypicalMachine() {
    return new ScriptedDirect3D(
        {ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {ScriptedDirect3D::TypicalHal()})});
}
