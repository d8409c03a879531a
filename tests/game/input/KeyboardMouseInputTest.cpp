// Aiming, power gauge and input on the keyboard and mouse: the polled selection keys, the gauge's
// frame count and the strength of a shot from the following and from the orbiting camera.
#include "tests/game/GameFixture.h"

#include <cmath>

namespace {

// Length as the square root of the vector's dot product with itself.
float Length(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

} // namespace

class KeyboardMouseInputTest : public GameFixture {
protected:
    // Every case starts a game and lets the board settle for 120 frames first.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
        Frames(120);
    }

    /// The velocity change a shot of the selected RED stone gives it (a shot from a resting
    /// board builds the match's world anew, so the actor is looked up again after it).
    NxVec3 ShotVelocityChange() {
        const int stone = app->CurrentMatch()->SelectedStone();
        const NxVec3 before = Red(stone).actor->getLinearVelocity();
        // Only the key-up is posted here; each caller posts the key-down beforehand, so the shot
        // fires with whatever gauge the frames in between built up.
        Post(WM_KEYUP, VK_SPACE);
        PumpKeys();
        return Red(stone).actor->getLinearVelocity() - before;
    }
};

TEST_F(KeyboardMouseInputTest, GaugeCountsChargingFramesAndSettlesAt0605) {
    struct Case {
        int frames;
        float gauge;
    };
    // The gauge starts at 0.01 and gains 0.005 a frame: 60 frames give 0.31 and 118 give 0.6; from
    // 119 on it stays at 0.605.
    for (const Case& c : {Case{0, 0.01f}, Case{1, 0.015f}, Case{60, 0.31f}, Case{118, 0.6f},
                          Case{119, 0.605f}, Case{500, 0.605f}}) {
        float gauge = kGaugeStart;
        for (int i = 0; i < c.frames; ++i)
            gauge = ChargedGauge(gauge);
        EXPECT_NEAR(gauge, c.gauge, 1e-4f) << c.frames << " frames";
    }
}

TEST_F(KeyboardMouseInputTest, FirstHeldKeySelectsAndNoKeyKeepsTheSelection) {
    // With two keys held, the first key in order wins, so stone 0 is selected.
    OverrideAsyncKeyState('1', true);
    OverrideAsyncKeyState('3', true);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 0) << "'1' and '3' together select stone 0";
    ClearAsyncKeyStateOverrides();
    OverrideAsyncKeyState('5', true);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 4);
    OverrideAsyncKeyState('5', false);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 4) << "no key held keeps the selection";

    // While paused, TakeCommand with the inactive shell reads every stone key as up.
    app->Pause(true);
    OverrideAsyncKeyState('2', true);
    app->Keyboard().TakeCommand(app->active);
    EXPECT_FALSE(app->Keyboard().HeldStoneKeys()[1]) << "keys read as up while the shell is inactive";
    app->Pause(false);
    app->Keyboard().TakeCommand(app->active);
    EXPECT_TRUE(app->Keyboard().HeldStoneKeys()[1]);
}

TEST_F(KeyboardMouseInputTest, PressAndReleaseWithinOneFrameFiresWithTheStartingGauge) {
    // '3' selects stone index 2; the key is released before the shot so that it selects nothing
    // more.
    OverrideAsyncKeyState('3', true);
    Frames(1);
    OverrideAsyncKeyState('3', false);
    const D3DXVECTOR3 p = PositionOf(Red(2));
    Post(WM_KEYDOWN, VK_SPACE);
    const NxVec3 change = ShotVelocityChange();
    // From the eye at (0, 100, 0), with no charging frames between key-down and key-up, the
    // velocity change is the eye-to-stone offset scaled by 0.03.
    EXPECT_NEAR(change.x, (p.x - 0) * 0.03f, 1e-3f);
    EXPECT_NEAR(change.y, (p.y - 100) * 0.03f, 1e-3f);
    EXPECT_NEAR(change.z, (p.z - 0) * 0.03f, 1e-3f);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());
}

TEST_F(KeyboardMouseInputTest, ShotWhileOrbitingAtRadius15IsAboutFiveTimesWeaker) {
    // The strength expected from the following camera: the eye-to-stone distance times 0.03.
    const float following = [&] {
        const D3DXVECTOR3 p = PositionOf(Red(0));
        return std::sqrt(p.x * p.x + (p.y - 100) * (p.y - 100) + p.z * p.z) * 0.03f;
    }();

    // Holding the right button starts an orbit of radius 15 about the target.
    Post(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 280));
    Frames(1);
    const D3DXVECTOR3 eye = app->Camera().Eye();
    const D3DXVECTOR3 target = app->Camera().Target();
    const float radius =
        std::sqrt((eye.x - target.x) * (eye.x - target.x) + (eye.y - target.y) * (eye.y - target.y) +
                  (eye.z - target.z) * (eye.z - target.z));
    EXPECT_NEAR(radius, 15.0f, 1e-3f);
    Post(WM_KEYDOWN, VK_SPACE);
    const float orbiting = Length(ShotVelocityChange());
    EXPECT_GT(following / orbiting, 4.0f);
    EXPECT_LT(following / orbiting, 6.0f);

    Post(WM_RBUTTONUP, 0, MAKELPARAM(350, 280));
    Frames(1);
    EXPECT_FALSE(app->Camera().Orbiting());
    EXPECT_EQ(app->Camera().Eye(), D3DXVECTOR3(0, 100, 0)) << "the follow resumes";
}

TEST_F(KeyboardMouseInputTest, ShotSwitchesTheTurnBackAndForth) {
    // Three shots in a row alternate the turn, and each one puts the gauge back at 0.01.
    for (bool blueAfter : {true, false, true}) {
        Post(WM_KEYDOWN, VK_SPACE);
        Post(WM_KEYUP, VK_SPACE);
        Frames(1);
        EXPECT_EQ(app->CurrentMatch()->BlueTurn(), blueAfter);
        EXPECT_FLOAT_EQ(app->CurrentMatch()->Gauge(), 0.01f);
    }
}
