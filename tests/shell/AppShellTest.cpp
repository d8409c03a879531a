// Start-up, device creation with its fall-back, the frame loop and the lost device, on scripted
// machines whose devices record their calls.
#include "TestShell.h"

#include "platform/window/MessageQueue.h"
#include "shell/ClockControl.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

constexpr std::int64_t Millisecond = FakeClock::Millisecond;

/// A shell over a scripted machine; the test keeps its own reference to the machine.
class AppShellTest : public ::testing::Test {
protected:
    // Messages posted by an earlier test would otherwise reach this test's window.
    void SetUp() override { MessageQueue::instance().clear(); }
    void TearDown() override {
        // A test that never calls UseMachine leaves machine null.
        if (machine)
            machine->Release();
    }
    void UseMachine(ScriptedDirect3D* scripted) {
        machine = scripted;
        // The extra reference keeps the machine and its recorded calls readable after the shell
        // has let go of it.
        machine->AddRef();
        shell.direct3d = machine;
    }
    long Count(const std::string& name) const { return std::count(shell.log.begin(), shell.log.end(), name); }

    TestShell shell;
    ScriptedDirect3D* machine = nullptr;
    CapturedBoxes boxes;
};

} // namespace

TEST_F(AppShellTest, CreateBuildsWindowDeviceAndResources) {
    UseMachine(TypicalMachine());
    shell.catalog.wantsDepthBuffer = true;
    // The shell starts inactive, and only a finished Create makes it active.
    EXPECT_FALSE(shell.active) << "inactive until Create finishes";
    ASSERT_EQ(shell.Create(nullptr), S_OK);

    EXPECT_TRUE(shell.active);
    EXPECT_TRUE(shell.windowed);
    ASSERT_NE(shell.window, nullptr);
    EXPECT_EQ(shell.focusWindow, shell.window);
    // The client area, the back buffer and the present parameters all come out at 600 by 500.
    EXPECT_EQ(shell.clientRect.right - shell.clientRect.left, 600);
    EXPECT_EQ(shell.clientRect.bottom - shell.clientRect.top, 500);
    EXPECT_EQ(shell.log, (Log{"InitScene", "CreateDeviceResources", "RestoreDeviceResources"}));
    EXPECT_TRUE(shell.resourcesCreated);
    EXPECT_TRUE(shell.resourcesRestored);

    ASSERT_EQ(machine->CreateCalls().size(), 1u);
    const ScriptedCreateCall& call = machine->CreateCalls()[0];
    EXPECT_EQ(call.type, D3DDEVTYPE_HAL);
    EXPECT_EQ(call.focusWindow, shell.window);
    // The typical HAL gets hardware, not pure, vertex processing, and its depth buffer is D16.
    EXPECT_EQ(call.behaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_TRUE(call.presentParams.Windowed);
    EXPECT_EQ(call.presentParams.BackBufferWidth, 600u);
    EXPECT_EQ(call.presentParams.BackBufferHeight, 500u);
    EXPECT_EQ(call.presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(call.presentParams.BackBufferCount, 1u);
    EXPECT_EQ(call.presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(call.presentParams.hDeviceWindow, shell.window);
    EXPECT_TRUE(call.presentParams.EnableAutoDepthStencil);
    EXPECT_EQ(call.presentParams.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(call.presentParams.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    // A windowed device is created with a refresh rate of 0.
    EXPECT_EQ(call.presentParams.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(shell.behaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_STREQ(shell.deviceText, "HAL (hw vp): Scripted adapter");
    EXPECT_EQ(shell.backBufferDesc.Width, 600u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppShellTest, UnpacedPresentationOverridesTheChosenInterval) {
    UseMachine(TypicalMachine());
    shell.unpacedPresentation = true;
    // The caps allow only an interval of one, and the choice keeps DEFAULT, yet the device is
    // created with IMMEDIATE because unpaced presentation overrides it.
    machine->adapters[0].deviceTypes[0].caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    EXPECT_EQ(shell.choice.windowedPresentInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(machine->CreateCalls()[0].presentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
}

TEST_F(AppShellTest, FailingDirect3DShowsItsMessageAndReturnsItsCode) {
    // The dummy video driver has displays but no OpenGL: the Direct3D object cannot be made.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "SDL video already initialised in this process";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(shell.Create(nullptr), ShellError::Direct3DUnavailable);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // With no title set, the caption is the shell's own default.
    EXPECT_EQ(boxes.boxes[0].caption, "D3D9 Application");
    // rfind with a start of 0 checks that the text begins with this line.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Could not initialize Direct3D. You may\n", 0), 0u);
    EXPECT_NE(boxes.boxes[0].text.find("\n\nThis sample will now exit."), std::string::npos);
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR | MB_OK);
    // No scene step runs when the Direct3D object cannot be made.
    EXPECT_TRUE(shell.log.empty());
}

TEST_F(AppShellTest, NothingSuitableClosesTheWindowAndShutsTheSceneDown) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // A depth buffer is wanted but the only device type offers no depth format, so no device
    // qualifies.
    hal.depthFormats.clear();
    UseMachine(new ScriptedDirect3D({ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {hal})}));
    shell.catalog.wantsDepthBuffer = true;
    EXPECT_EQ(shell.Create(nullptr), ShellError::NothingSuitable);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Could not find any compatible Direct3D\ndevices.\n\nThis sample will now exit.");
    EXPECT_EQ(shell.log, Log{"ShutdownScene"}) << "the close runs although InitScene never did";
    EXPECT_EQ(shell.window, nullptr);
    // The close releases the window and drops the Direct3D object as well.
    EXPECT_EQ(shell.direct3d, nullptr);
}

ScriptedDirect3D* HalAndReference() {
    // One adapter offering both a HAL and a reference device type, for the fall-back cases.
    return new ScriptedDirect3D(
        {ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8},
                         {ScriptedDirect3D::TypicalHal(), ScriptedDirect3D::TypicalReference()})});
}

TEST_F(AppShellTest, FailedResourcesOnHalFallBackToTheReferenceDevice) {
    UseMachine(HalAndReference());
    // Only the first CreateDeviceResources fails, with E_OUTOFMEMORY.
    shell.failOnce["CreateDeviceResources"] = E_OUTOFMEMORY;
    ASSERT_EQ(shell.Create(nullptr), S_OK);

    // The HAL's resources are deleted, a reference device with software vertex processing takes
    // over, and the warning carries the reference note in place of the exit line.
    EXPECT_EQ(shell.log, (Log{"InitScene", "CreateDeviceResources", "DeleteDeviceResources",
                              "CreateDeviceResources", "RestoreDeviceResources"}));
    ASSERT_EQ(machine->CreateCalls().size(), 2u);
    EXPECT_EQ(machine->CreateCalls()[0].type, D3DDEVTYPE_HAL);
    EXPECT_EQ(machine->CreateCalls()[1].type, D3DDEVTYPE_REF);
    EXPECT_TRUE(machine->CreateCalls()[1].presentParams.Windowed);
    EXPECT_EQ(machine->CreateCalls()[1].behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_STREQ(shell.deviceText, "REF (sw vp)");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(boxes.boxes[0].text,
              "Not enough memory.\n\nSwitching to the reference rasterizer,\na software device "
              "that implements the entire\nDirect3D feature set, but runs very slowly.");
}

TEST_F(AppShellTest, MissingMediaNeverFallsBack) {
    // Both media codes end start-up at once although a reference device exists: one device,
    // resources deleted, the scene shut down and a fatal box.
    for (HRESULT code : {ShellError::MediaMissing, E_FILE_NOT_FOUND}) {
        TestShell app;
        CapturedBoxes captured;
        ScriptedDirect3D* scripted = HalAndReference();
        // The loop's own reference keeps the machine readable after the shell is done with it, and
        // is given back at the end of each pass.
        scripted->AddRef();
        app.direct3d = scripted;
        app.failures["CreateDeviceResources"] = code;
        EXPECT_EQ(app.Create(nullptr), code);
        EXPECT_EQ(scripted->CreateCalls().size(), 1u);
        EXPECT_EQ(app.log,
                  (Log{"InitScene", "CreateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
        ASSERT_EQ(captured.boxes.size(), 1u);
        EXPECT_EQ(captured.boxes[0].text, "Could not load required media.\n\nThis sample will now exit.");
        scripted->Release();
    }
}

TEST_F(AppShellTest, FailedRestoreIsInvalidatedThenDeleted) {
    UseMachine(TypicalMachine());
    shell.failures["RestoreDeviceResources"] = E_FAIL;
    EXPECT_EQ(shell.Create(nullptr), E_FAIL);
    // A failed restore is invalidated before the resources are deleted, then the generic message
    // shows with the exit line.
    EXPECT_EQ(shell.log, (Log{"InitScene", "CreateDeviceResources", "RestoreDeviceResources",
                              "InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Generic application error. Enable\ndebug output for detailed "
                                   "information.\n\nThis sample will now exit.");
}

TEST_F(AppShellTest, FailedCreateDeviceWithoutReferenceIsFatal) {
    UseMachine(TypicalMachine());
    // The HAL device cannot be created and no reference type exists to fall back to, so only the
    // scene's start and shutdown appear, with no resources.
    machine->adapters[0].deviceTypes[0].createResult = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_EQ(shell.Create(nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(shell.log, (Log{"InitScene", "ShutdownScene"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Not enough video memory.\n\nThis sample will now exit.");
}

TEST_F(AppShellTest, NullReferenceDeviceOnlyWarns) {
    ScriptedDeviceType stub = ScriptedDirect3D::TypicalReference();
    // A reference device with this cap renders nothing; the shell warns and still runs.
    stub.caps.PrimitiveMiscCaps = D3DPMISCCAPS_NULLREFERENCE;
    UseMachine(new ScriptedDirect3D({ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {stub})}));
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(boxes.boxes[0].text.rfind("Warning: Nothing will be rendered.\n", 0), 0u);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellTest, FrameRunsUpdateRenderStatisticsAndPresent) {
    UseMachine(TypicalMachine());
    FakeClock clock;
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    shell.log.clear();
    shell.Recording()->ClearCalls();

    // 20 ms of fake time gives a delta and an app time of 0.02 seconds.
    FakeClock::now += 20 * Millisecond;
    ASSERT_EQ(shell.RenderOneFrame(), S_OK);
    EXPECT_EQ(shell.log, (Log{"UpdateFrame", "RenderFrame"}));
    EXPECT_FLOAT_EQ(shell.frameDelta, 0.02f);
    EXPECT_FLOAT_EQ(shell.appTime, 0.02f);
    // Present is the last device call of the frame.
    EXPECT_EQ(shell.Recording()->CallNames().back(), "Present");
    EXPECT_NE(std::string(shell.statsText).find("fps (600x500), X8R8G8B8"), std::string::npos)
        << shell.statsText;

    // No time has passed: a frame with a zero delta draws and presents nothing.
    shell.log.clear();
    shell.Recording()->ClearCalls();
    ASSERT_EQ(shell.RenderOneFrame(), S_OK);
    EXPECT_TRUE(shell.log.empty());
    EXPECT_TRUE(shell.Recording()->Calls().empty());
}

TEST_F(AppShellTest, ResetWhileNotAnimatingStepsOnceWithZeroDelta) {
    UseMachine(TypicalMachine());
    FakeClock clock;
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    // One frame of 500 ms sets the app time before the clock is stopped.
    FakeClock::now += 500 * Millisecond;
    ASSERT_EQ(shell.RenderOneFrame(), S_OK);
    const float timeBefore = shell.appTime;

    shell.animating = false;
    // With animation off and the clock stopped, the reset sets stepOnce.
    ClockControl(ClockCommand::Stop);
    shell.log.clear();
    ASSERT_EQ(shell.ResetDevice(), S_OK);
    EXPECT_TRUE(shell.stepOnce);
    // The first pass updates once with a zero delta and clears stepOnce; the later passes only
    // render, and the app time stays where it was.
    for (int pass = 0; pass < 3; ++pass) {
        FakeClock::now += 100 * Millisecond;
        ASSERT_EQ(shell.RenderOneFrame(), S_OK);
    }
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources", "UpdateFrame",
                              "RenderFrame", "RenderFrame", "RenderFrame"}));
    EXPECT_FLOAT_EQ(shell.frameDelta, 0.0f);
    EXPECT_FLOAT_EQ(shell.appTime, timeBefore);
    EXPECT_FALSE(shell.stepOnce);
}

TEST_F(AppShellTest, FailingUpdateFrameClosesThroughTheLoop) {
    UseMachine(TypicalMachine());
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    // The failed update ends the loop, which closes in order without a box of its own.
    shell.failures["UpdateFrame"] = E_FAIL;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(shell.LifecycleLog(),
              (Log{"InitScene", "CreateDeviceResources", "RestoreDeviceResources",
                   "InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
    EXPECT_TRUE(boxes.boxes.empty()) << "the loop itself shows nothing";
    EXPECT_EQ(shell.window, nullptr);
}

TEST_F(AppShellTest, LostDeviceSleepsPollsResetsAndSkipsAFrame) {
    UseMachine(TypicalMachine());
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    std::vector<bool> lostAtFrame;
    shell.onFrame = [&](int frame) {
        // The device is lost during frame 2, and frame 4 posts the close.
        if (frame == 2)
            shell.device->SimulateDeviceLost();
        if (frame == 4)
            PostMessageA(shell.window, WM_CLOSE, 0, 0);
    };
    // Wall-clock time, not the fake clock, measures the loop's sleeps while the device is lost.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.Run(), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Frame 2 presents into a lost device; the next pass finds it lost (sleep), the one after
    // resettable (sleep, reset, nothing drawn); drawing resumes with frame 3.
    const Log expected = {"InitScene",
                          "CreateDeviceResources",
                          "RestoreDeviceResources",
                          "UpdateFrame",
                          "RenderFrame",
                          "UpdateFrame",
                          "RenderFrame",
                          "InvalidateDeviceResources",
                          "RestoreDeviceResources",
                          "UpdateFrame",
                          "RenderFrame",
                          "UpdateFrame",
                          "RenderFrame",
                          "InvalidateDeviceResources",
                          "DeleteDeviceResources",
                          "ShutdownScene"};
    EXPECT_EQ(shell.log, expected);
    EXPECT_GE(elapsed, std::chrono::milliseconds(200)) << "two idle passes of 100 ms while lost";
    // The lost flag is cleared once the reset succeeds.
    EXPECT_FALSE(shell.lost);
}
