// Turn and match rules, played headless as a player would: keys and the space bar go through the
// window's message queue, the physics runs two steps per frame.
#include "tests/game/GameFixture.h"

#include <cmath>

namespace {

/// Frames for the stones to fall onto the tiles and come to rest.
constexpr int kSettleFrames = 150;

// Euclidean length, used to compare a velocity against a rest threshold.
float Length(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

/// Puts a stone on the ground beside the board, as a shot that knocks it off does.
void KnockOff(const MeshBody& stone, float x, float z) {
    // A height of 5 is under the 25 at which IsDown counts a stone as down. wakeUp makes the
    // physics move a body that may have gone to sleep after settling.
    stone.actor->setGlobalPosition(NxVec3(x, 5.0f, z));
    stone.actor->wakeUp();
}

} // namespace

class GameRulesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Every test starts from a running game; a failed Start stops the test before any frame.
        ASSERT_EQ(Start(), S_OK);
    }
};

TEST_F(GameRulesTest, StonesFallOntoTheTilesAndRestWithRedToPlay) {
    // After kSettleFrames each stone must lie between the down height and 31.5 and be nearly
    // still, so no stone counts as down before a shot.
    Frames(kSettleFrames);
    for (int i = 0; i < 2 * kStonesPerSide; ++i) {
        const MeshBody& stone = app->Scene().Body(i);
        const D3DXVECTOR3 p = PositionOf(stone);
        EXPECT_GT(p.y, kDownHeight) << "stone " << i;
        EXPECT_LT(p.y, 31.5f) << "stone " << i;
        EXPECT_LT(Length(stone.actor->getLinearVelocity()), 0.1f) << "stone " << i;
    }
    EXPECT_FALSE(app->CurrentMatch()->BlueTurn());
    EXPECT_FALSE(app->CurrentMatch()->DeadStone());
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
    EXPECT_EQ(app->Camera().Eye(), D3DXVECTOR3(0, 100, 0));
    const D3DXVECTOR3 stone = PositionOf(Red(0));
    EXPECT_EQ(app->Camera().Target(), D3DXVECTOR3(stone.x, stone.y + 5, stone.z))
        << "5 above the selected stone";
}

TEST_F(GameRulesTest, FullChargeFiresRedStoneZeroAndPassesTheTurn) {
    Frames(kSettleFrames);
    Post(WM_KEYDOWN, VK_SPACE);
    // From 0.01 the gauge rises 0.005 per frame, so 119 frames of charge give 0.01 + 119 × 0.005 =
    // 0.605.
    Frames(119);
    EXPECT_NEAR(app->CurrentMatch()->Gauge(), 0.605f, 1e-5f);
    const NxVec3 before = Red(0).actor->getLinearVelocity();
    const D3DXVECTOR3 p = PositionOf(Red(0));
    Post(WM_KEYUP, VK_SPACE);
    PumpKeys();

    // The shot's velocity change points from the camera eye at (0, 100, 0) to the stone and is
    // scaled by three times the gauge: 0.605 × 3 = 1.815.
    const NxVec3 expected = NxVec3(p.x, p.y - 100.0f, p.z) * (0.605f * 3.0f);
    const NxVec3 change = Red(0).actor->getLinearVelocity() - before;
    EXPECT_NEAR(change.x, expected.x, 0.05f);
    EXPECT_NEAR(change.y, expected.y, 0.05f);
    EXPECT_NEAR(change.z, expected.z, 0.05f);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());
    EXPECT_FALSE(app->CurrentMatch()->Charging());
    // The gauge is back at its start value of 0.01 for BLUE's turn.
    EXPECT_FLOAT_EQ(app->CurrentMatch()->Gauge(), 0.01f);
    EXPECT_LT(Length(Blue(0).actor->getLinearVelocity()), 0.1f) << "BLUE's stones stay put";
}

TEST_F(GameRulesTest, KnockedOffStoneIsDeadWhenSelectedAndBlocksTheRelease) {
    Frames(kSettleFrames);
    KnockOff(Red(1), 60, 60);
    // Stone selection reads the key state through an override rather than the message queue, so
    // the key is held for exactly one frame and then let go.
    OverrideAsyncKeyState('2', true);
    Frames(1);
    OverrideAsyncKeyState('2', false);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 1);
    EXPECT_TRUE(app->CurrentMatch()->DeadStone());
    EXPECT_EQ(app->Camera().Eye(), D3DXVECTOR3(0, 100, 0));
    EXPECT_EQ(app->Camera().Target(), D3DXVECTOR3(0, 5, 0)) << "the camera looks at the board centre";

    Post(WM_KEYDOWN, VK_SPACE);
    Frames(3);
    Post(WM_KEYUP, VK_SPACE);
    Frames(1);
    EXPECT_FALSE(app->CurrentMatch()->BlueTurn()) << "the release is ignored";
    EXPECT_TRUE(app->CurrentMatch()->Charging()) << "the gauge keeps rising";
    // Four frames of charge after the ignored release give 0.01 + 4 × 0.005 = 0.03, so charging
    // never stopped.
    EXPECT_NEAR(app->CurrentMatch()->Gauge(), 0.01f + 4 * 0.005f, 1e-6f);

    // Choosing a live stone lets the next release fire.
    OverrideAsyncKeyState('1', true);
    Frames(1);
    OverrideAsyncKeyState('1', false);
    EXPECT_FALSE(app->CurrentMatch()->DeadStone());
    // No new key-down is posted: the charge still running is released now that a live stone is
    // selected.
    Post(WM_KEYUP, VK_SPACE);
    PumpKeys();
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());
}

TEST_F(GameRulesTest, RightButtonFreezesTheDeadStoneFlag) {
    Frames(kSettleFrames);
    // The right button is held across the knock-off; the dead-stone flag is brought up to date
    // only after the button is released.
    Post(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 280));
    Frames(1);
    KnockOff(Red(0), -60, -60);
    Frames(2);
    EXPECT_FALSE(app->CurrentMatch()->DeadStone()) << "not reported while the button is held";
    Post(WM_RBUTTONUP, 0, MAKELPARAM(350, 280));
    Frames(1);
    EXPECT_TRUE(app->CurrentMatch()->DeadStone());
}

TEST_F(GameRulesTest, WinnerIsSetInTheFrameTheLastStoneOfASideIsDown) {
    Frames(kSettleFrames);
    for (int i = 0; i < 4; ++i)
        KnockOff(Red(i), -60, -60 + 25.0f * static_cast<float>(i));
    // Four red stones down are not yet a loss; the fifth decides it.
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
    KnockOff(Red(4), -60, 60);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::Blue);

    // Play goes on after a win.
    Post(WM_KEYDOWN, VK_SPACE);
    // A shot after the win leaves the winner as it was.
    Post(WM_KEYUP, VK_SPACE);
    PumpKeys();
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::Blue);
}

TEST_F(GameRulesTest, BothSidesDownInOneFrameMeansRedWins) {
    Frames(kSettleFrames);
    for (int i = 0; i < kStonesPerSide; ++i) {
        KnockOff(Red(i), -60, -60 + 30.0f * static_cast<float>(i));
        KnockOff(Blue(i), 60, -60 + 30.0f * static_cast<float>(i));
    }
    Frames(1);
    // When both sides lose their last stone in the same frame, red is the winner.
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::Red);
}

TEST_F(GameRulesTest, StoneAtExactlyTheThresholdIsDown) {
    // _42 is the y translation of a D3DX matrix, so these set stone 0's height directly. A height
    // of 25.0 counts as down and 25.001 does not.
    SetRules([](MatchSnapshot& s) { s.poses[0]._42 = 25.0f; });
    EXPECT_TRUE(app->CurrentMatch()->IsDown(Side::Red, 0));
    SetRules([](MatchSnapshot& s) { s.poses[0]._42 = 25.001f; });
    EXPECT_FALSE(app->CurrentMatch()->IsDown(Side::Red, 0));
}

TEST_F(GameRulesTest, PageDownAfterAWinPutsTheStonesBackUpright) {
    Frames(kSettleFrames);
    for (int i = 0; i < kStonesPerSide; ++i)
        KnockOff(Blue(i), 60, -60 + 30.0f * static_cast<float>(i));
    // Blue stone 2 is also laid on its side by a quarter turn about z, so the reset must restore
    // orientation as well as position.
    Blue(2).actor->setGlobalOrientation(NxMat33{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}});
    // Blue is made the side to play, to check that the reset keeps the turn.
    SetRules([](MatchSnapshot& s) { s.blueTurn = true; });
    Frames(1);
    ASSERT_EQ(app->CurrentMatch()->GetWinner(), Winner::Red);

    // VK_NEXT is the Page Down key.
    Post(WM_KEYDOWN, VK_NEXT);
    PumpKeys();
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn()) << "the side to play stays";
    for (int i = 0; i < kStonesPerSide; ++i) {
        const NxMat34 red = Red(i).actor->getGlobalPose();
        const NxMat34 blue = Blue(i).actor->getGlobalPose();
        for (const auto& [at, start] : {std::pair{red.t, RedStart(i)}, std::pair{blue.t, BlueStart(i)}}) {
            EXPECT_NEAR(at.x, start.x, 1e-4f) << i;
            EXPECT_NEAR(at.y, start.y, 1e-4f) << i;
            EXPECT_NEAR(at.z, start.z, 1e-4f) << i;
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Each rotation must be the identity within 1e-6, so every stone stands upright
                // again.
                EXPECT_NEAR(red.M.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
                EXPECT_NEAR(blue.M.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
            }
    }
    // One more frame shows the reset board does not produce a winner again.
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
}

TEST_F(GameRulesTest, PageDownDuringPlayChangesNothing) {
    Frames(kSettleFrames);
    KnockOff(Red(3), -60, 0);
    Frames(1);
    const NxMat34 before = Red(3).actor->getGlobalPose();
    Post(WM_KEYDOWN, VK_NEXT);
    PumpKeys();
    const NxMat34 after = Red(3).actor->getGlobalPose();
    // During play Page Down leaves a knocked-off stone where it lies.
    EXPECT_EQ(after.t, before.t);
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
}
