// The gamepad in a real headless game: SDL's virtual pads plugged in and out while the game runs,
// orbiting the camera, choosing stones, charging and shooting as the keyboard and mouse do.
#include "tests/game/GameFixture.h"

#include "game/app/GameSession.h"
#include "platform/window/Gamepads.h"
#include "replay/InputScript.h"
#include "tests/VirtualPad.h"

#include <cmath>

namespace {

// Straight-line distance, used for the orbit radius about the camera target and for how far the
// eye or a stone has moved.
float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

/// Cosine of the angle between the horizontal directions (ax, az) and (bx, bz).
float HorizontalAlignment(float ax, float az, float bx, float bz) {
    // A zero-length direction divides by zero and gives NaN, which fails every comparison it
    // meets.
    return (ax * bx + az * bz) / (std::hypot(ax, az) * std::hypot(bx, bz));
}

class GamepadInputTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Held after the fixture's set-up and released only after its tear-down, so it spans the
        // whole game's lifetime.
        VirtualPad::HoldSdl();
    }
    void TearDown() override {
        // The pad goes first, then the game, then SDL: the reverse of the order in which they were
        // set up.
        pad.Detach();
        GameFixture::TearDown();
        VirtualPad::ReleaseSdl();
    }

    /// Starts the game (a GameApp unless given), plugs the pad in and lets the board settle.
    void StartWithPad(Device kind = Device::Recording, std::unique_ptr<GameApp> game = nullptr) {
        ASSERT_EQ(Start(kind, std::move(game)), S_OK);
        // One frame runs before the pad is attached, so the game sees it plugged in while already
        // running rather than present at start.
        Frames(1);
        pad.Attach();
        Frames(120);
    }

    /// Presses and releases a button over two frames.
    void Tap(SDL_GameControllerButton button) {
        // Each state lasts one frame, so the game's per-frame input read sees both the press and
        // the release.
        pad.Button(button, true);
        Frames(1);
        pad.Button(button, false);
        Frames(1);
    }

    VirtualPad pad;
};

TEST_F(GamepadInputTest, APadIsSeenWhenPluggedInForgottenWhenPulledOutAndSeenAgain) {
    StartWithPad();
    EXPECT_EQ(app->Gamepad().Pads(), 1);
    // Names reports the names of the connected pads; the virtual pad gives this one.
    EXPECT_EQ(Gamepads::Names(), std::vector<std::string>{"Olmadra Test Pad"});
    // With RED to play, the right shoulder steps the selection from stone 0 to stone 1.
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 1);

    pad.Detach();
    Frames(2);
    EXPECT_EQ(app->Gamepad().Pads(), 0);
    // With no pad left, a Space press and release still shoots and passes the turn to BLUE.
    Post(WM_KEYDOWN, VK_SPACE);
    Post(WM_KEYUP, VK_SPACE);
    Frames(1);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn()) << "the keyboard still shoots";

    pad.Attach();
    Frames(2);
    EXPECT_EQ(app->Gamepad().Pads(), 1);
    // The turn is now BLUE's, so this selection change shows that the re-attached pad reaches the
    // side to play.
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 2) << "the pad plugged in again drives the side to play";
}

TEST_F(GamepadInputTest, TheStickOrbitsTheCameraAsTheRightDragDoesUntilBOrAShot) {
    StartWithPad();
    const D3DXVECTOR3 following = app->Camera().Eye();
    // At rest the following camera's eye sits at (0, 100, 0).
    ASSERT_EQ(following, D3DXVECTOR3(0, 100, 0));

    // A lean of 0.2 lies inside the dead zone.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.2f);
    Frames(10);
    EXPECT_FALSE(app->Camera().PadOrbiting()) << "a lean inside the dead zone does nothing";
    EXPECT_EQ(app->Camera().Eye(), following);

    // Full lean to the right starts the orbit within two frames.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Frames(2);
    ASSERT_TRUE(app->Camera().PadOrbiting());
    EXPECT_TRUE(app->Camera().Orbiting()) << "the follow stops, as while the right button is held";
    const D3DXVECTOR3 target = app->Camera().Target();
    const D3DXVECTOR3 start = app->Camera().Eye();
    EXPECT_NEAR(Distance(start, target), 15.0f, 1e-3f) << "the orbit of the right drag";
    Frames(60);
    const D3DXVECTOR3 turned = app->Camera().Eye();
    EXPECT_NEAR(Distance(turned, target), 15.0f, 1e-3f);
    EXPECT_GT(Distance(turned, start), 10.0f) << "a second at full lean turns the eye well round";
    EXPECT_NEAR(turned.y, start.y, 1e-3f) << "about the vertical, as the drag";

    // Releasing the stick stops the turning but keeps the orbit.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Frames(5);
    EXPECT_TRUE(app->Camera().PadOrbiting()) << "the orbit stays when the stick is let go";
    const D3DXVECTOR3 resting = app->Camera().Eye();
    Frames(5);
    EXPECT_EQ(app->Camera().Eye(), resting);

    // Pulling the stick back for 30 frames takes the radius from 15 to beyond 20.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
    Frames(30);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frames(1);
    const float zoomedOut = Distance(app->Camera().Eye(), app->Camera().Target());
    EXPECT_GT(zoomedOut, 20.0f) << "the stick pulled back zooms out, as the wheel";
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    Frames(10);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frames(1);
    EXPECT_LT(Distance(app->Camera().Eye(), app->Camera().Target()), zoomedOut)
        << "and pushed forward zooms in";

    // The d-pad is held for 10 frames and must move the eye more than 1 unit from where it rested.
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Frames(10);
    EXPECT_GT(Distance(app->Camera().Eye(), resting), 1.0f) << "the d-pad orbits too";
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

    // B ends the orbit and puts the eye straight back on the following camera's (0, 100, 0).
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(app->Camera().PadOrbiting());
    EXPECT_FALSE(app->Camera().Orbiting());
    EXPECT_EQ(app->Camera().Eye(), following) << "B: the camera follows the stone again";

    // Orbit the other way for 20 frames, so that the eye no longer lies on the following camera's
    // line to the stone; the shot below then shows which eye it was aimed from.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    Frames(20);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Frames(1);
    const D3DXVECTOR3 eye = app->Camera().Eye();
    const D3DXVECTOR3 stone = PositionOf(Red(0));
    const NxVec3 before = Red(0).actor->getLinearVelocity();
    // A tap of A shoots at once, so the turn passes to BLUE.
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());
    // The stone flies away from the orbiting eye, not from the following camera's.
    const NxVec3 change = Red(0).actor->getLinearVelocity() - before;
    // A cosine above 0.99 means the velocity change points within about 8 degrees of the
    // horizontal line from the orbiting eye to the stone.
    EXPECT_GT(HorizontalAlignment(change.x, change.z, stone.x - eye.x, stone.z - eye.z), 0.99f);
    // The following eye is at (0, 100, 0), so its horizontal direction to the stone is (stone.x,
    // stone.z); a cosine below 0.9 keeps the two directions more than about 26 degrees apart, so
    // the check above can tell them apart.
    EXPECT_LT(HorizontalAlignment(stone.x - eye.x, stone.z - eye.z, stone.x, stone.z), 0.9f);
    EXPECT_FALSE(app->Camera().PadOrbiting()) << "after the shot the camera follows again";
}

TEST_F(GamepadInputTest, ShouldersStepThroughTheStandingStonesOfTheSideToPlay) {
    StartWithPad();
    // Each expected index follows from the one before: from 0, right goes to 1, then skips the
    // lying stone 2 to reach 3; left returns to 1, then 0, then wraps round to 4.
    const struct {
        SDL_GameControllerButton button;
        int selected;
    } steps[] = {
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 3},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1},  {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
    };
    for (const auto& step : steps) {
        // RED's stone 2 lies down (its pose below the line) whenever a shoulder is pressed.
        SetRules([](MatchSnapshot& s) { s.poses[StoneBody(Side::Red, 2)]._42 = 20.0f; });
        Tap(step.button);
        EXPECT_EQ(app->CurrentMatch()->SelectedStone(), step.selected);
    }
}

TEST_F(GamepadInputTest, TheTriggerOrAChargesWhileHeldAndTheReleaseShootsTheStone) {
    // Two passes, the right trigger and then the A button, each on a freshly started game that is
    // closed at the end of the pass.
    for (const bool trigger : {true, false}) {
        StartWithPad();
        const auto hold = [&](bool down) {
            if (trigger)
                pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, down ? 1.0f : 0.0f);
            else
                pad.Button(SDL_CONTROLLER_BUTTON_A, down);
        };
        const D3DXVECTOR3 start = PositionOf(Red(0));
        hold(true);
        Frames(60);
        EXPECT_TRUE(app->CurrentMatch()->Charging());
        // The gauge starts at 0.01 and gains 0.005 a frame, so 60 held frames give 0.31.
        EXPECT_NEAR(app->CurrentMatch()->Gauge(), 0.01f + 60 * 0.005f, 1e-4f) << "trigger " << trigger;
        EXPECT_FALSE(app->CurrentMatch()->BlueTurn());
        hold(false);
        // The release is read on the next frame and shoots, passing the turn to BLUE.
        Frames(1);
        EXPECT_TRUE(app->CurrentMatch()->BlueTurn()) << "trigger " << trigger;
        Frames(30);
        EXPECT_GT(Distance(PositionOf(Red(0)), start), 5.0f) << "the shot moves the stone";
        // Detached before Close, so the next pass's StartWithPad plugs the pad in afresh.
        pad.Detach();
        Close();
    }
}

TEST_F(GamepadInputTest, PullingOutThePadWhileChargingShootsNothing) {
    StartWithPad();
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    Frames(10);
    ASSERT_TRUE(app->CurrentMatch()->Charging());
    // Pulling the pad out while charging neither shoots nor drops the charge, because no release
    // is ever seen.
    pad.Detach();
    Frames(5);
    EXPECT_FALSE(app->CurrentMatch()->BlueTurn());
    EXPECT_TRUE(app->CurrentMatch()->Charging()) << "as a key held while the focus leaves";
    // Only a Space key-up is posted, with no key-down: it ends the charge that the pad began.
    Post(WM_KEYUP, VK_SPACE);
    Frames(1);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn()) << "the keyboard lets go instead";
}

TEST_F(GamepadInputTest, StartOpensTheMenuBackShowsTheHelpAndYRestartsAfterAWin) {
    StartWithPad();
    // Back toggles the help on and off.
    Tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_TRUE(app->Help().Visible());
    Tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(app->Help().Visible());

    // With a winner set, Y clears it back to Winner::None.
    SetRules([](MatchSnapshot& s) { s.winner = Winner::Red; });
    Tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None) << "as the restart key";

    // Start is held for one frame only; the command it causes is looked for in the window's queue,
    // limited to WM_COMMAND.
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Frames(1);
    MSG posted{};
    EXPECT_TRUE(MessageQueue::instance().take(&posted, app->window, WM_COMMAND, WM_COMMAND, false));
    EXPECT_EQ(LOWORD(posted.wParam), IDM_BACK) << "Start asks for what Esc does";
}

TEST_F(GamepadInputTest, APlayedRunReadsNoPad) {
    GameOptions options;
    // Setting play makes the session run from a script instead of live input.
    options.play = "script.txt";
    InputScript script;
    StartWithPad(Device::Recording, std::make_unique<GameSession>(options, &script));
    EXPECT_EQ(app->Gamepad().Pads(), 0) << "the pads are not even opened";
    // Trigger, shoulder and stick are all pressed, yet none of them charges, selects or orbits.
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Frames(10);
    EXPECT_FALSE(app->CurrentMatch()->Charging());
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 0);
    EXPECT_FALSE(app->Camera().Orbiting());
}

// A match played on the pad alone, as a player would: RED picks a stone and shoots from the
// following camera; BLUE orbits round its stone, zooms out and charges. The frame is left beside the test
// program for people to look at.
TEST_F(GamepadInputTest, AMatchPlayedOnThePadLooksRight) {
    // The OpenGL device is needed so that the final frame can be rendered and kept.
    StartWithPad(Device::OpenGL);
    // Two right-shoulder taps move RED's selection to stone 2.
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // The charge is held for 100 frames, which by the gauge's 0.005 a frame gives 0.51.
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    Frames(100);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    Frames(1);
    ASSERT_TRUE(app->CurrentMatch()->BlueTurn());
    // Four seconds at 60 frames let the shot play out before BLUE acts.
    Frames(240);

    // BLUE selects its next stone, orbits at 0.8 lean for 25 frames, zooms out for 40, then holds
    // the trigger so the frame shows both the orbit and a rising gauge.
    Tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
    Frames(25);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
    Frames(40);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    Frames(60);
    ASSERT_TRUE(app->Camera().PadOrbiting());
    ASSERT_TRUE(app->CurrentMatch()->Charging());

    // Rendered while the trigger is still held, so the charging state appears on screen.
    KeepForPeople(Render(), "game_gamepad_match.png");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
