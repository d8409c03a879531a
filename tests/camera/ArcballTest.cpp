#include "camera/Arcball.h"

#include "tests/camera/NearExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

/// Rotation about +y by angle radians.
D3DXMATRIX RotationY(float angle) {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, angle);
    return m;
}

/// An arcball over a 700 by 575 screen with ball radius 1 (half width 350 pixels).
Arcball MakeBall() {
    Arcball ball;
    ball.SetScreenSize(700, 575, 1.0f);
    return ball;
}

} // namespace

TEST(ArcballTest, HorizontalDragTurnsAboutTheVerticalAxisByTwiceTheBallAngle) {
    struct Case {
        int toX;
        float angle; ///< expected rotation about +y, radians
    };
    // The ball point's x is -(x - 350) / 350; the turn is 2 asin(that).
    const Case cases[] = {
        {350, 0.0f},                    // no movement
        {525, 2.0f * std::asin(-0.5f)}, // half way to the right rim: -60 degrees
        {175, 2.0f * std::asin(0.5f)},  // half way to the left rim: +60 degrees
        {700, -kPi},                    // on the right rim
        {1400, -kPi},                   // beyond the rim: clamped onto it
        {-500, kPi},                    // beyond the left rim
    };
    for (const Case& c : cases) {
        Arcball ball = MakeBall();
        ball.BeginDrag(350, 100);
        ball.Drag(c.toX, 100);
        SCOPED_TRACE(c.toX);
        EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(c.angle)));
    }
}

TEST(ArcballTest, VerticalDragTurnsNothing) {
    Arcball ball = MakeBall();
    ball.BeginDrag(400, 0);
    ball.Drag(400, 575);
    ball.Drag(400, -300);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX()));
}

TEST(ArcballTest, OnlyADragInProgressTurns) {
    Arcball ball = MakeBall();
    ball.Drag(525, 100);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX())) << "no drag started";

    ball.BeginDrag(350, 100);
    ball.Drag(525, 100);
    ball.EndDrag();
    ball.Drag(175, 100);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(-kPi / 3)))
        << "the rotation stays where the drag left it";
}

TEST(ArcballTest, SuccessiveDragsCompose) {
    Arcball ball = MakeBall();
    for (int drag = 0; drag < 2; ++drag) {
        ball.BeginDrag(350, 100);
        ball.Drag(525, 100);
        ball.EndDrag();
    }
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(-2 * kPi / 3)));
}

TEST(ArcballTest, ResetBallRestoresIdentityAndRadiusOne) {
    Arcball ball;
    ball.SetScreenSize(700, 575, 0.5f);
    ball.BeginDrag(350, 0);
    ball.Drag(400, 0);
    ball.ResetBall();
    EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX()));
    ball.Drag(525, 0);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX())) << "the reset ended the drag";

    // With radius 0.5, x = 525 would lie on the rim (a half turn); radius 1.0 gives 60 degrees.
    ball.BeginDrag(350, 0);
    ball.Drag(525, 0);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(-kPi / 3)));
}

TEST(ArcballTest, BallRadiusScalesTheTurn) {
    Arcball ball;
    ball.SetScreenSize(700, 575, 0.9f);
    ball.BeginDrag(350, 0);
    ball.Drag(350 + 315 / 2, 0); // half of 0.9 x 350 pixels
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(2.0f * std::asin(-157.0f / 315.0f))));
}

TEST(ArcballTest, OddWidthCentreIsHalfTheWidthRoundedDown) {
    Arcball ball;
    ball.SetScreenSize(701, 575, 1.0f);
    ball.BeginDrag(350, 0);
    ball.Drag(350, 0);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX()));
    ball.Drag(350 + 175, 0);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(2.0f * std::asin(-175.0f / 350.5f))));
}

TEST(ArcballTest, WithoutAScreenSizeDragsTurnNothing) {
    for (const auto& [width, radius] : {std::pair{0, 0.9f}, std::pair{700, 0.0f}, std::pair{-5, 1.0f}}) {
        Arcball ball;
        ball.SetScreenSize(width, 575, radius);
        ball.BeginDrag(10, 0);
        ball.Drag(600, 0);
        SCOPED_TRACE(width);
        EXPECT_TRUE(Near(*ball.RotationMatrix(), D3DXMATRIX()));
    }
}

#include "tests/camera/WindowFixture.h"

TEST_F(CameraWindowTest, ArcballStartsWithTheForegroundWindowSizeAndRadius09) {
    Arcball ball;
    // Centre column 320; 0.9 x 320 = 288 pixels to the rim; 144 pixels is half way: 60 degrees.
    ball.BeginDrag(320, 0);
    ball.Drag(320 + 144, 0);
    EXPECT_TRUE(Near(*ball.RotationMatrix(), RotationY(2.0f * std::asin(-0.5f))));
}
