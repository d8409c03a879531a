// The shell's window procedure: pause and clock, minimise and restore, border drags, screen-mode
// switches, the settings command and closing, on a scripted machine with recording devices.
#include "TestShell.h"

#include "platform/window/MessageQueue.h"
#include "shell/ClockControl.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

constexpr std::int64_t Second = FakeClock::Second;

/// A created shell on a typical machine (plus a 800x600 fullscreen mode), with a hand-moved clock.
class AppShellMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages posted by an earlier test would otherwise reach this test's window.
        MessageQueue::instance().clear();
        // The desktop mode is 1024 by 768; the extra 800 by 600 mode gives the fullscreen choice a
        // second mode it could pick.
        ScriptedAdapter adapter =
            ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {ScriptedDirect3D::TypicalHal()});
        adapter.modes.push_back({800, 600, 60, D3DFMT_X8R8G8B8});
        machine = new ScriptedDirect3D({adapter});
        // The test's own reference keeps the machine and its recorded calls readable after the
        // shell has dropped its pointer; TearDown gives it back.
        machine->AddRef();
        shell.direct3d = machine;
        ASSERT_EQ(shell.Create(nullptr), S_OK);
        // Only what the test itself causes is left in the log.
        shell.log.clear();
    }
    void TearDown() override { machine->Release(); }
    // SendMessageA runs the window procedure at once, while posted messages wait until Run pumps
    // them.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(shell.window, message, wParam, lParam);
    }
    // Seconds the shell's clock has counted while running, read from the hand-moved fake clock.
    double Running() { return ClockControl(ClockCommand::Running); }
    /// Runs the loop until it ends and checks that it closed the application in order.
    void ExpectClosedByRun() {
        EXPECT_EQ(shell.Run(), 0);
        // After the close the loop invalidates, deletes and shuts down, in that order, and the
        // shell drops its window, device and Direct3D object.
        EXPECT_EQ(shell.LifecycleLog(),
                  (Log{"InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
        EXPECT_EQ(shell.window, nullptr);
        EXPECT_EQ(shell.device, nullptr);
        EXPECT_EQ(shell.direct3d, nullptr);
    }

    FakeClock clock;
    TestShell shell;
    ScriptedDirect3D* machine = nullptr;
    CapturedBoxes boxes;
};

} // namespace

TEST_F(AppShellMessageTest, NestedPausesStopAndRestartTheClockOnce) {
    FakeClock::now += Second;
    EXPECT_DOUBLE_EQ(Running(), 1.0);
    // Pauses nest as a count: the clock stops when the count leaves 0 and restarts when it comes
    // back to 0.
    shell.Pause(true);
    shell.Pause(true);
    FakeClock::now += Second;
    shell.Pause(false);
    EXPECT_FALSE(shell.active) << "one request is still outstanding";
    FakeClock::now += Second;
    // One second ran before the first pause; the two seconds that passed while paused are not
    // counted.
    EXPECT_DOUBLE_EQ(Running(), 1.0) << "stopped by the first request only";
    shell.Pause(false);
    EXPECT_TRUE(shell.active);
    FakeClock::now += Second;
    // One more second after the restart gives 1 + 1 = 2.
    EXPECT_DOUBLE_EQ(Running(), 2.0) << "restarted when the count returned to 0";

    // A resume at a count of 0 is dropped, so a single later pause still stops the shell.
    shell.Pause(false); // a resume without a request
    shell.Pause(true);
    EXPECT_FALSE(shell.active) << "the count never goes below 0";
    shell.Pause(false);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, MenusPauseWhileTheyAreOpen) {
    // An open menu pauses the shell, and closing it resumes.
    Send(WM_ENTERMENULOOP);
    EXPECT_FALSE(shell.active);
    Send(WM_EXITMENULOOP);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, MinimiseAndRestoreResetOnlyWhenTheSizeChanged) {
    // Minimising pauses the shell, so the fake second that follows is not counted.
    Send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_FALSE(shell.active);
    EXPECT_TRUE(shell.isMinimized);
    FakeClock::now += Second;
    const double frozen = Running();
    Send(WM_SIZE, SIZE_RESTORED);
    EXPECT_TRUE(shell.active);
    EXPECT_FALSE(shell.isMinimized);
    EXPECT_DOUBLE_EQ(Running(), frozen);
    // Restoring to the client size held before the minimise needs no device reset.
    EXPECT_TRUE(shell.log.empty()) << "same size: no reset";

    Send(WM_SIZE, SIZE_MINIMIZED);
    // The window is resized while minimised, so the restore finds a new client size and resets the
    // device to it.
    SetWindowPos(shell.window, nullptr, 0, 0, 640, 480, SWP_NOMOVE);
    Send(WM_SIZE, SIZE_RESTORED);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources"}));
    EXPECT_EQ(shell.presentParams.BackBufferWidth, 640u);
    EXPECT_EQ(shell.backBufferDesc.Width, 640u);
    EXPECT_EQ(shell.backBufferDesc.Height, 480u);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, MaximiseAndRestoreCheckTheSize) {
    SetWindowPos(shell.window, nullptr, 0, 0, 900, 700, SWP_NOMOVE);
    // Maximising to a new size resets at once, and so does the restore to 600 by 500, giving two
    // pairs in the log.
    Send(WM_SIZE, SIZE_MAXIMIZED);
    EXPECT_TRUE(shell.isMaximized);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources"}));
    SetWindowPos(shell.window, nullptr, 0, 0, 600, 500, SWP_NOMOVE);
    Send(WM_SIZE, SIZE_RESTORED);
    EXPECT_FALSE(shell.isMaximized);
    EXPECT_EQ(shell.log.size(), 4u);
    EXPECT_EQ(shell.backBufferDesc.Width, 600u);
}

TEST_F(AppShellMessageTest, BorderDragResetsOnlyAtTheEnd) {
    Send(WM_ENTERSIZEMOVE);
    EXPECT_FALSE(shell.active);
    // WM_SIZE inside a drag only notes the size; the reset waits for WM_EXITSIZEMOVE and then uses
    // the last size, 720 by 590.
    SetWindowPos(shell.window, nullptr, 0, 0, 700, 575, SWP_NOMOVE);
    Send(WM_SIZE, SIZE_RESTORED);
    SetWindowPos(shell.window, nullptr, 0, 0, 720, 590, SWP_NOMOVE);
    Send(WM_SIZE, SIZE_RESTORED);
    EXPECT_TRUE(shell.log.empty());
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources"}));
    EXPECT_EQ(shell.backBufferDesc.Width, 720u);
    EXPECT_EQ(shell.backBufferDesc.Height, 590u);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, FailedResizeResetIsFatal) {
    // The recording device answers Reset with E_FAIL.
    shell.Recording()->FailCall("Reset", E_FAIL);
    SetWindowPos(shell.window, nullptr, 0, 0, 640, 480, SWP_NOMOVE);
    // Ending a drag with a changed size calls Reset; its failure is reported as fatal, with the
    // exit line after the message, and the shell closes without restoring resources.
    Send(WM_EXITSIZEMOVE);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
    EXPECT_EQ(shell.window, nullptr);
}

TEST_F(AppShellMessageTest, PaintWhilePausedRedrawsWithoutUpdating) {
    // The pause comes before any fake time passes, so the running time stays at 0 through the
    // second that follows.
    shell.Pause(true);
    shell.Recording()->ClearCalls();
    FakeClock::now += Second;
    // A paused shell answers WM_PAINT by rendering and presenting without updating the scene.
    Send(WM_PAINT);
    EXPECT_EQ(shell.log, Log{"RenderFrame"});
    EXPECT_EQ(shell.Recording()->CallNames().back(), "Present");
    EXPECT_DOUBLE_EQ(Running(), 0.0) << "time does not advance";

    shell.Pause(false);
    shell.log.clear();
    Send(WM_PAINT);
    // An active shell leaves WM_PAINT to its loop and renders nothing here.
    EXPECT_TRUE(shell.log.empty()) << "an active shell draws in its loop";
}

TEST_F(AppShellMessageTest, EscapeClosesThroughWmClose) {
    // Escape, like Alt+X below, is posted so that the close it turns into runs inside Run.
    PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectClosedByRun();
}

TEST_F(AppShellMessageTest, AltXClosesThroughWmClose) {
    PostMessageA(shell.window, WM_SYSKEYDOWN, 'X', static_cast<LPARAM>(1) << 29);
    ExpectClosedByRun();
}

TEST_F(AppShellMessageTest, AltEnterResetsIntoFullscreenAndBack) {
    const RECT bounds = shell.windowBounds;
    const DWORD style = shell.windowStyle;
    // The switch keeps the adapter and device type, so the device is reset rather than created
    // again.
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    EXPECT_FALSE(shell.windowed);
    EXPECT_FALSE(shell.choice.isWindowed);
    EXPECT_EQ(machine->CreateCalls().size(), 1u) << "same adapter and device type: a reset, no new device";
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources"}));
    const D3DPRESENT_PARAMETERS& fullscreen = shell.Recording()->PresentParameters();
    EXPECT_FALSE(fullscreen.Windowed);
    // The fullscreen back buffer takes the desktop's 1024 by 768 at 60 Hz, not the extra 800 by
    // 600 mode.
    EXPECT_EQ(fullscreen.BackBufferWidth, 1024u);
    EXPECT_EQ(fullscreen.BackBufferHeight, 768u);
    EXPECT_EQ(fullscreen.FullScreen_RefreshRateInHz, 60u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(shell.window, GWL_STYLE)),
              WS_POPUP | WS_SYSMENU | WS_VISIBLE);
    EXPECT_TRUE(shell.active);

    // In fullscreen the system key menu is swallowed and the whole window hits as client area.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU), 1) << "swallowed while fullscreen";
    EXPECT_EQ(Send(WM_NCHITTEST), HTCLIENT);

    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    EXPECT_TRUE(shell.windowed);
    // Switching back restores the windowed style and the window's saved width and height, and
    // resets to the 600-pixel back buffer.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(shell.window, GWL_STYLE)), style);
    RECT now{};
    GetWindowRect(shell.window, &now);
    EXPECT_EQ(now.right - now.left, bounds.right - bounds.left);
    EXPECT_EQ(now.bottom - now.top, bounds.bottom - bounds.top);
    EXPECT_TRUE(shell.Recording()->PresentParameters().Windowed);
    EXPECT_EQ(shell.Recording()->PresentParameters().BackBufferWidth, 600u);
    // Two switches give two invalidate and restore pairs.
    EXPECT_EQ(shell.log.size(), 4u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppShellMessageTest, FailedSwitchToFullscreenGoesBackToAWindowAndCloses) {
    // The failed reset is reported by the switch and again by the close; only the first fatal
    // report shows a box, and the shell is back in a window when it closes.
    shell.Recording()->FailCall("Reset", D3DERR_OUTOFVIDEOMEMORY);
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the handler's second report is silent";
    EXPECT_EQ(boxes.boxes[0].text, "Not enough video memory.\n\nThis sample will now exit.");
    EXPECT_TRUE(shell.windowed);
    EXPECT_EQ(shell.window, nullptr);
    EXPECT_EQ(shell.LifecycleLog(),
              (Log{"InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
}

TEST_F(AppShellMessageTest, SettingsWhileFullscreenSwitchesToWindowedAndCancelLeavesIt) {
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    ASSERT_FALSE(shell.windowed);
    shell.log.clear();
    // The settings command from fullscreen first resets into a window; only that reset pair is
    // logged, and no second device is created.
    Send(WM_COMMAND, IDM_CHANGEDEVICE);
    EXPECT_TRUE(shell.windowed);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "RestoreDeviceResources"}));
    EXPECT_EQ(machine->CreateCalls().size(), 1u);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, SettingsAcceptedRebuildTheDevice) {
    // Accepting software vertex processing changes the device's behaviour flags, so the device is
    // deleted and created again instead of reset.
    shell.settingsDialog = [](DeviceCatalog&, DeviceChoice* choice, HWND) {
        choice->windowedVertexProcessing = VertexProcessing::Software;
        return IDOK;
    };
    // With animation off, the rebuild sets stepOnce so the next frame updates once with a zero
    // delta.
    shell.animating = false;
    Send(WM_COMMAND, IDM_CHANGEDEVICE);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "DeleteDeviceResources", "CreateDeviceResources",
                              "RestoreDeviceResources"}));
    ASSERT_EQ(machine->CreateCalls().size(), 2u);
    EXPECT_EQ(machine->CreateCalls()[1].behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_STREQ(shell.deviceText, "HAL (sw vp): Scripted adapter");
    EXPECT_TRUE(shell.stepOnce);
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, EnsureWindowedRecreatesAWindowedDevice) {
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    shell.log.clear();
    // From fullscreen EnsureWindowed builds a new windowed device rather than resetting; called
    // again while windowed it returns S_OK and changes nothing.
    EXPECT_EQ(shell.EnsureWindowed(), S_OK);
    EXPECT_TRUE(shell.windowed);
    EXPECT_EQ(shell.log, (Log{"InvalidateDeviceResources", "DeleteDeviceResources", "CreateDeviceResources",
                              "RestoreDeviceResources"}));
    EXPECT_TRUE(machine->CreateCalls().back().presentParams.Windowed);
    EXPECT_TRUE(shell.active);
    EXPECT_EQ(shell.EnsureWindowed(), S_OK);
    EXPECT_EQ(shell.log.size(), 4u) << "already windowed";
}

TEST_F(AppShellMessageTest, AltEnterWithoutAFullscreenHalfDoesNothing) {
    // Without a fullscreen combination the switch has nothing to go to and is ignored, with no box
    // and no pause left behind.
    shell.choice.fullscreenCombo = nullptr;
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    EXPECT_TRUE(shell.windowed);
    EXPECT_TRUE(shell.log.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(shell.active);
}

TEST_F(AppShellMessageTest, SystemCommandsAndHitTestsPassWhileWindowed) {
    // While windowed these messages get default handling, except that the tracking size is held to
    // at least 100 by 100 and both power broadcasts here are answered TRUE.
    EXPECT_NE(Send(WM_NCHITTEST), 0) << "default handling";
    MINMAXINFO limits{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 100);
    EXPECT_EQ(limits.ptMinTrackSize.y, 100);
    EXPECT_EQ(Send(WM_POWERBROADCAST, 0), TRUE);
    EXPECT_EQ(Send(WM_POWERBROADCAST, 7), TRUE);
}

TEST_F(AppShellMessageTest, FullscreenShowsTheDeviceCursorAndFollowsTheMouse) {
    // Asks the shell to show the device's cursor in fullscreen.
    shell.cursorInFullscreen = true;
    Send(WM_COMMAND, IDM_TOGGLEFULLSCREEN);
    ASSERT_FALSE(shell.windowed);
    EXPECT_TRUE(shell.Recording()->CursorShown());
    const std::vector<std::string> calls = shell.Recording()->CallNames();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetCursorProperties"), calls.end())
        << "the class cursor became the device cursor";
    // WM_SETCURSOR is answered TRUE, which ends its handling, so the device cursor stays in place.
    EXPECT_EQ(Send(WM_SETCURSOR), TRUE);

    shell.Recording()->ClearCalls();
    // In fullscreen a mouse move only moves the device cursor, here to 10, 20.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(shell.Recording()->CallNames(), std::vector<std::string>{"SetCursorPosition"});
}
