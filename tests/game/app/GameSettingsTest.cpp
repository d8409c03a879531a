// F2 over the running game: the settings dialog pauses it, and OK with another multisample type
// builds a new device on which the game goes on with every body back at its start position.
#include "tests/game/GameFixture.h"

#include "dialog/SettingsDialogHost.h"

namespace {

// Bit 29 of a key message's lParam is the context code, set when Alt is held, so WM_SYSKEYDOWN
// with it reads as Alt plus the key.
constexpr LPARAM AltBit = static_cast<LPARAM>(1) << 29;

class GameSettingsTest : public GameFixture {};

TEST_F(GameSettingsTest, OkWithAnotherMultisampleTypeRebuildsTheDeviceAndTheBoard) {
    ASSERT_EQ(Start(Device::OpenGL), S_OK);
    const std::vector<D3DMULTISAMPLE_TYPE>& types = app->choice.CurrentCombo()->multisampleTypes;
    if (types.size() < 2)
        GTEST_SKIP() << "this driver offers no multisampling";
    const D3DMULTISAMPLE_TYPE next = types[1];

    SettingsDialogHost host(*app);
    bool pausedInDialog = false;
    // onFrame runs inside the dialog's own loop. Frame 1 sees whether the game was deactivated,
    // and the keys posted at frame 2 go to the dialog, not to the game.
    host.onFrame = [&](SettingsDialog& dialog, SettingsDialogView&, int frame) {
        if (frame == 1)
            pausedInDialog = !app->active;
        if (frame == 2) {
            Post(WM_SYSKEYDOWN, 'M', AltBit);
            Post(WM_SYSKEYUP, 'M', AltBit);
            Post(WM_KEYDOWN, VK_DOWN);
            Post(WM_KEYDOWN, VK_RETURN);
        }
        // Cancels after 200 frames, so a dialog that ignores the keys fails the test instead of
        // hanging it.
        if (frame > 200) {
            ADD_FAILURE() << "the dialog did not end";
            dialog.UserCancel();
        }
    };
    app->settingsDialog = [&](DeviceCatalog& catalog, DeviceChoice* choice, HWND owner) {
        return host.Show(catalog, choice, owner);
    };

    Frames(40);
    // Red stone 0 is moved off its start position so the rebuilt board can be told apart from the
    // old one.
    Red(0).actor->setGlobalPosition(NxVec3(-60, 5, -60));
    Frames(2);
    ASSERT_NE(PositionOf(Red(0)), D3DXVECTOR3(-25, 31.5f, -30));

    Post(WM_COMMAND, IDM_CHANGEDEVICE);
    Pump();

    EXPECT_TRUE(pausedInDialog) << "the game is paused while the dialog is open";
    EXPECT_TRUE(app->active) << "and goes on afterwards";
    ASSERT_NE(app->device, nullptr);
    EXPECT_EQ(app->presentParams.MultiSampleType, next);
    EXPECT_EQ(PositionOf(Red(0)), D3DXVECTOR3(-25, 31.5f, -30)) << "a new device, a new board";
    Frames(2, true);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
