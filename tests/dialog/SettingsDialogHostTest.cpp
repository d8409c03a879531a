// The settings dialog run modally over a shell on this machine's display and OpenGL driver
// (headless: offscreen video on Mesa), driven by posted messages as a user would drive it.
#include "TestShell.h"

#include "dialog/SettingsDialogHost.h"
#include "platform/gfx/ImageFile.h"
#include "platform/window/MessageQueue.h"
#include "tests/ScratchFiles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Bit 29 of lParam is the context code that Windows sets while Alt is held during WM_SYSKEYDOWN.
constexpr LPARAM AltBit = static_cast<LPARAM>(1) << 29;

// Pixels are laid out in rows of width RGBA pixels, and the result is returned as 0xRRGGBB.
std::uint32_t PixelAt(const std::vector<std::uint8_t>& rgba, UINT width, UINT x, UINT y) {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2];
}

/// Leaves the image as a PNG file in the test folder for people to look at.
void KeepImage(const char* name, const std::vector<std::uint8_t>& rgba, UINT width, UINT height) {
    std::string message;
    // ReplaceFile is given a writer lambda, and any error from WritePngFile lands in message for
    // the failure report.
    EXPECT_TRUE(scratch::ReplaceFile(name, [&](const std::string& path) {
        return WritePngFile(path.c_str(), rgba, width, height, &message) == S_OK;
    })) << message;
}

class SettingsDialogHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This drops messages left from an earlier test so they cannot reach this shell.
        MessageQueue::instance().clear();
        shell.title = "Dialog";
        shell.catalog.wantsDepthBuffer = true;
        shell.unpacedPresentation = true;
        // The shell calls this instead of its own dialog; the counter and the flag let the frame
        // callbacks tell before, during and after apart.
        shell.settingsDialog = [this](DeviceCatalog& catalog, DeviceChoice* choice, HWND owner) {
            ++dialogsShown;
            dialogRunning = true;
            const int result = host.Show(catalog, choice, owner);
            dialogRunning = false;
            return result;
        };
        // Create builds the window and the device, so each test starts with a live device.
        ASSERT_EQ(shell.Create(nullptr), S_OK);
        ASSERT_NE(shell.device, nullptr);
    }

    /// Runs the shell: F2 at its second frame, the given dialog input once the dialog has drawn
    /// two frames, and Esc to close the application two frames after the dialog has ended.
    void RunWithDialogInput(std::vector<Message> input) {
        int dialogEndedAt = 0;
        // Shell frames while the dialog runs are only its background, so the scripted keys are
        // posted from host.onFrame instead.
        shell.onFrame = [&](int frame) {
            if (dialogRunning)
                return;
            if (frame == 2)
                PostMessageA(shell.window, WM_KEYDOWN, VK_F2, 0);
            // The first shell frame after the dialog returns is recorded as the moment it ended.
            if (dialogsShown > 0 && dialogEndedAt == 0)
                dialogEndedAt = frame;
            if (dialogEndedAt != 0 && frame == dialogEndedAt + 2)
                PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
            // If the loop hangs, the window is closed after 400 frames so that Run returns and the
            // test fails instead of hanging.
            if (frame > 400) {
                ADD_FAILURE() << "the application did not close";
                PostMessageA(shell.window, WM_CLOSE, 0, 0);
            }
        };
        // The input is copied into the lambda, which host keeps and calls once per dialog frame.
        host.onFrame = [&, input](SettingsDialog& dialog, SettingsDialogView&, int frame) {
            if (frame == 1) {
                // UpdateFrame entries are counted when the dialog first draws. Every later frame
                // overwrites updatesInDialog, so an unchanged count means the scene was not
                // updated.
                updatesAtOpen = std::count(shell.log.begin(), shell.log.end(), "UpdateFrame");
                EXPECT_FALSE(shell.active) << "the game is paused";
            }
            updatesInDialog = std::count(shell.log.begin(), shell.log.end(), "UpdateFrame");
            if (frame == 2) {
                UINT width = 0;
                UINT height = 0;
                // The screenshot is taken before the input is posted, so it shows the dialog as it
                // opened.
                ASSERT_EQ(shell.device->ReadBackBuffer(&screenshot, &width, &height), S_OK);
                screenshotWidth = width;
                screenshotHeight = height;
                for (const Message& message : input)
                    PostMessageA(shell.window, message.message, message.wParam, message.lParam);
            }
            if (frame > 200) {
                ADD_FAILURE() << "the dialog did not end";
                // UserCancel ends a dialog that did not end by itself, so Run can still return.
                dialog.UserCancel();
            }
        };
        EXPECT_EQ(shell.Run(), 0);
        EXPECT_EQ(dialogsShown, 1);
    }

    /// The multisample types the current combination offers.
    const std::vector<D3DMULTISAMPLE_TYPE>& MultisampleTypes() const {
        // The combination chosen at startup supplies the multisample types that one Down press
        // moves through.
        return shell.choice.CurrentCombo()->multisampleTypes;
    }

    TestShell shell;
    CapturedBoxes boxes;
    SettingsDialogHost host{shell};
    int dialogsShown = 0;
    bool dialogRunning = false; ///< the shell's frames while it is set are the dialog's background
    std::ptrdiff_t updatesAtOpen = -1;
    std::ptrdiff_t updatesInDialog = -1;
    std::vector<std::uint8_t> screenshot;
    UINT screenshotWidth = 0;
    UINT screenshotHeight = 0;
};

} // namespace

TEST_F(SettingsDialogHostTest, F2ShowsTheDialogOverThePausedSceneAndOkRebuildsTheDevice) {
    // A second multisample type is needed for one Down press to change the choice.
    if (MultisampleTypes().size() < 2)
        GTEST_SKIP() << "this driver offers no multisampling";
    const D3DMULTISAMPLE_TYPE next = MultisampleTypes()[1];
    shell.log.clear();
    // Alt+M focuses the multisample combo, Down moves to the next type and Enter accepts the
    // dialog.
    RunWithDialogInput({{nullptr, WM_SYSKEYDOWN, 'M', AltBit},
                        {nullptr, WM_SYSKEYUP, 'M', AltBit},
                        {nullptr, WM_KEYDOWN, VK_DOWN, 0},
                        {nullptr, WM_KEYDOWN, VK_RETURN, 0}});

    // Equal counts mean the shell made no UpdateFrame call while the dialog ran.
    EXPECT_EQ(updatesInDialog, updatesAtOpen) << "no UpdateFrame while the dialog is open";
    ASSERT_EQ(screenshot.size(), std::size_t{screenshotWidth} * screenshotHeight * 4);
    KeepImage("settings-dialog.png", screenshot, screenshotWidth, screenshotHeight);
    // A pixel near the bottom-left corner must still show the blue clear colour of the scene.
    EXPECT_EQ(PixelAt(screenshot, screenshotWidth, 2, screenshotHeight - 3), 0x0000FFu) << "the scene behind";
    const std::uint32_t inside =
        PixelAt(screenshot, screenshotWidth, screenshotWidth / 2, screenshotHeight / 2);
    EXPECT_NE(inside, 0x0000FFu) << "the dialog covers the centre";

    EXPECT_EQ(shell.choice.windowedMultisample, next);
    EXPECT_EQ(shell.presentParams.MultiSampleType, next);
    const std::vector<std::string> lifecycle = shell.LifecycleLog();
    ASSERT_GE(lifecycle.size(), 4u);
    // Accepting a new multisample type must tear down and rebuild the device, in this order,
    // before anything else reaches the log.
    EXPECT_EQ(std::vector<std::string>(lifecycle.begin(), lifecycle.begin() + 4),
              (std::vector<std::string>{"InvalidateDeviceResources", "DeleteDeviceResources",
                                        "CreateDeviceResources", "RestoreDeviceResources"}))
        << "a new device";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SettingsDialogHostTest, EscapeCancelsAndKeepsTheDevice) {
    const DeviceChoice before = shell.choice;
    shell.log.clear();
    // There is no Alt key-up here, and Esc must still cancel the dialog.
    RunWithDialogInput({{nullptr, WM_SYSKEYDOWN, 'M', AltBit},
                        {nullptr, WM_KEYDOWN, VK_DOWN, 0},
                        {nullptr, WM_KEYDOWN, VK_ESCAPE, 0}});
    EXPECT_EQ(shell.choice.windowedMultisample, before.windowedMultisample);
    EXPECT_EQ(shell.choice.windowedCombo, before.windowedCombo);
    // Only the teardown at application close appears, so cancelling built no new device.
    EXPECT_EQ(shell.LifecycleLog(), (std::vector<std::string>{"InvalidateDeviceResources",
                                                              "DeleteDeviceResources", "ShutdownScene"}))
        << "only the close at the end";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SettingsDialogHostTest, ClosingTheWindowCancelsTheDialogThenClosesTheApplication) {
    shell.log.clear();
    // A WM_CLOSE posted while the dialog runs must first cancel the dialog; the shell then closes
    // itself.
    RunWithDialogInput({{nullptr, WM_SYSKEYDOWN, 'M', AltBit},
                        {nullptr, WM_KEYDOWN, VK_DOWN, 0},
                        {nullptr, WM_CLOSE, 0, 0}});
    EXPECT_EQ(shell.LifecycleLog(), (std::vector<std::string>{"InvalidateDeviceResources",
                                                              "DeleteDeviceResources", "ShutdownScene"}));
    // The shell clears its window handle once the window is destroyed.
    EXPECT_EQ(shell.window, nullptr);
}

TEST_F(SettingsDialogHostTest, AClickOpensAListDrawnOverTheDialog) {
    std::vector<std::uint8_t> listShot;
    ImVec4 combo;
    int listShownAt = 0;
    shell.onFrame = [&](int frame) {
        if (dialogRunning)
            return;
        if (frame == 2)
            PostMessageA(shell.window, WM_KEYDOWN, VK_F2, 0);
        // Esc is posted on every shell frame after the dialog has ended, until the application
        // closes.
        if (dialogsShown > 0)
            PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
        if (frame > 400) {
            ADD_FAILURE() << "the application did not close";
            PostMessageA(shell.window, WM_CLOSE, 0, 0);
        }
    };
    host.onFrame = [&](SettingsDialog& dialog, SettingsDialogView& view, int frame) {
        if (frame == 2) {
            UINT width = 0;
            UINT height = 0;
            ASSERT_EQ(shell.device->ReadBackBuffer(&screenshot, &width, &height), S_OK);
            // ControlRect returns the combo's rectangle from the last layout as (left, top, right,
            // bottom), and a click at its centre should open the list.
            combo = view.ControlRect(IDC_MULTISAMPLE_TYPE);
            const LPARAM at = MAKELPARAM(static_cast<int>((combo.x + combo.z) / 2),
                                         static_cast<int>((combo.y + combo.w) / 2));
            for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
                PostMessageA(shell.window, message, 0, at);
        }
        // The frame where the list is first seen open is remembered, and the picture is taken on
        // the next frame, once the list has been drawn.
        if (view.ListOpen() && listShownAt == 0) {
            listShownAt = frame;
        } else if (listShownAt != 0 && frame == listShownAt + 1) {
            UINT width = 0;
            UINT height = 0;
            ASSERT_EQ(shell.device->ReadBackBuffer(&listShot, &width, &height), S_OK);
            screenshotWidth = width;
            KeepImage("settings-dialog-list.png", listShot, width, height);
            // Two Escapes are posted: the first closes the list and the second cancels the dialog.
            PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        if (frame > 200) {
            ADD_FAILURE() << "the dialog did not end";
            dialog.UserCancel();
        }
    };
    EXPECT_EQ(shell.Run(), 0);
    ASSERT_NE(listShownAt, 0) << "the list never opened";
    ASSERT_FALSE(listShot.empty());
    // Both read-backs must be the same size for the pixel comparison below to make sense.
    ASSERT_EQ(listShot.size(), screenshot.size());
    int changed = 0;
    int probed = 0;
    // The probe covers a band from 4 to 50 pixels below the combo and as wide as it. More than a
    // quarter of those pixels must differ from the screenshot taken before the click.
    for (auto y = static_cast<UINT>(combo.w + 4); y < static_cast<UINT>(combo.w + 50); ++y) {
        for (auto x = static_cast<UINT>(combo.x); x < static_cast<UINT>(combo.z); ++x, ++probed)
            changed += PixelAt(listShot, screenshotWidth, x, y) != PixelAt(screenshot, screenshotWidth, x, y);
    }
    EXPECT_GT(changed, probed / 4) << "the list covers what lies under the combo";
}
