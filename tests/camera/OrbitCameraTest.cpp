/*
 * Tests the orbit camera by driving OnMessage and Advance as a frame loop would: messages set key,
 * button and wheel state, and each Advance applies movement, zoom and orbit, then places the eye
 * the current distance behind the target. The fixture sets ball radius 0.9 over a 700 by 575
 * screen, distance 15 within 5 to 50, and wide bounds. ProbeOrbitCamera exposes distance and the
 * orbit and zoom button settings so tests can read or change them. Expected offsets are worked out
 * from the ball geometry and the move speed.
 */
#include "camera/OrbitCamera.h"

#include "tests/camera/NearExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kPi = 3.14159265f;

class ProbeOrbitCamera : public OrbitCamera {
public:
    using OrbitCamera::distance;
    using OrbitCamera::orbitButtons;
    using OrbitCamera::zoomButtons;
};

/// An orbit camera configured as the game configures its own on a 700 by 575 back buffer.
class OrbitCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        const D3DXVECTOR3 eye(0, 50, 0), target(0, 0, 0);
        camera.SetEyeAndTarget(&eye, &target);
        camera.SetLens(0.7853982f, 700.0f / 575.0f, 1.0f, 300.0f);
        camera.SetSpeeds(0.01f, 50.0f);
        camera.EnableKeyMove(true);
        camera.SetScreenSize(700, 575, 0.9f);
        camera.SetDistance(15.0f, 5.0f, 50.0f);
        const D3DXVECTOR3 low(-2000, -2000, -2000), high(2000, 2000, 2000);
        camera.SetBounds(true, &low, &high);
    }

    // Every message sent this way, button presses included, must return 0 from the orbit camera.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        EXPECT_EQ(camera.OnMessage(nullptr, message, wParam, lParam), 0);
    }
    // Puts notches * WHEEL_DELTA in the high word, so one notch is a delta of 120.
    void Wheel(int notches) { Send(WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA)); }
    /// Right-button drag from the centre column to column x (rows y0 to y1), button still held.
    void RightDrag(int x, int y0 = 300, int y1 = 300) {
        // The press is always at column 350, the centre of the 700-pixel width, so the turn
        // depends only on x; the caller sends the WM_RBUTTONUP.
        Send(WM_RBUTTONDOWN, 0, MAKELPARAM(350, y0));
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y1));
    }
    /// Eye relative to the target.
    D3DXVECTOR3 Offset() const { return camera.Eye() - camera.Target(); }

    ProbeOrbitCamera camera;
};

D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    return m;
}

} // namespace

// Without EnableKeyMove a held W moves nothing, and the defaults put the target at (0, 0, 1) with
// the eye 5 units behind; once enabled, the still-held W moves the target 5 units in one second.
TEST(OrbitCameraDefaultsTest, KeysDoNotMoveUntilEnabled) {
    ProbeOrbitCamera camera;
    camera.OnMessage(nullptr, WM_KEYDOWN, 'W', 0);
    camera.Advance(1.0f);
    EXPECT_TRUE(Near(camera.Target(), {0, 0, 1}));
    EXPECT_TRUE(Near(camera.Eye(), {0, 0, -4})) << "distance 5 in front of the target";
    camera.EnableKeyMove(true);
    camera.Advance(1.0f);
    EXPECT_TRUE(Near(camera.Target(), {0, 0, 6})) << "moveSpeed 5";
}

TEST_F(OrbitCameraTest, AdvancePlacesTheEyeOnTheOrbitBehindTheTarget) {
    // The first Advance discards the (0, 50, 0) eye from SetUp and puts the eye 15 units along -z
    // from the target.
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(camera.Target(), {0, 0, 0}));
    EXPECT_TRUE(Near(camera.Eye(), {0, 0, -15}));
    EXPECT_TRUE(Near(*camera.ViewMatrix(), LookAt({0, 0, -15}, {0, 0, 0}, {0, 1, 0})));
}

TEST_F(OrbitCameraTest, WheelZoomsTenPercentPerNotchWithinTheLimits) {
    struct Case {
        std::initializer_list<int> notches; ///< wheel messages before one Advance
        float distance;
    };
    // Notches within one frame scale the distance linearly by 1 - 0.1 * steps, then clamp: 3
    // notches give 15 * 0.7 = 10.5, 8 give 3 clamped to 5, and -30 give 60 clamped to 50.
    const Case cases[] = {
        {{1}, 13.5f}, {{-1}, 16.5f}, {{3}, 10.5f},   {{1, 1}, 12.0f},
        {{8}, 5.0f},  {{20}, 5.0f},  {{-30}, 50.0f}, {{}, 15.0f},
    };
    for (const Case& c : cases) {
        // ResetView restores distance 15 between cases.
        camera.ResetView();
        for (int notch : c.notches) {
            Wheel(notch);
        }
        camera.Advance(0.016f);
        EXPECT_FLOAT_EQ(camera.distance, c.distance);
        const D3DXVECTOR3 offset = Offset();
        EXPECT_NEAR(D3DXVec3Length(&offset), c.distance, 1e-4f);
    }
}

TEST_F(OrbitCameraTest, ZoomStepsCompoundFrameByFrame) {
    Wheel(1);
    camera.Advance(0.016f);
    Wheel(1);
    camera.Advance(0.016f);
    // Across frames the factors multiply: 15 * 0.9 * 0.9 = 12.15.
    EXPECT_FLOAT_EQ(camera.distance, 15.0f * 0.9f * 0.9f);
    camera.Advance(0.016f);
    EXPECT_FLOAT_EQ(camera.distance, 15.0f * 0.9f * 0.9f) << "notches are used once";
}

TEST_F(OrbitCameraTest, WheelNotchesWithoutWheelZoomAreDiscarded) {
    // With zoomButtons 0 the notches are dropped rather than kept, so setting 8 afterwards finds
    // none to apply.
    camera.zoomButtons = 0;
    Wheel(2);
    camera.Advance(0.016f);
    EXPECT_FLOAT_EQ(camera.distance, 15.0f);
    camera.zoomButtons = 8;
    camera.Advance(0.016f);
    EXPECT_FLOAT_EQ(camera.distance, 15.0f);
}

TEST_F(OrbitCameraTest, HorizontalDragOrbitsAboutTheVerticalAxisOnly) {
    struct Case {
        int x, y0, y1;
        D3DXVECTOR3 offset; ///< eye - target after the drag
    };
    // Ball radius 0.9: x = 350 - 315 sin(45 deg) puts the ball point 45 degrees from the centre: a
    // 90 degree turn. Dragging to the left swings the eye from -z round to +x.
    const int quarter = 350 - static_cast<int>(std::lround(315 * std::sin(kPi / 4)));
    // quarter is 350 - lround(222.7) = 127, and 700 - 127 = 573 mirrors it to the right, turning
    // the eye to -x; the 0.05 tolerance absorbs the pixel rounding, and the y changes never tilt
    // the orbit.
    const Case cases[] = {
        {350, 0, 575, {0, 0, -15}}, // vertical drag: no turn
        {350, 300, 20, {0, 0, -15}},  {quarter, 300, 300, {15, 0, 0}}, {700 - quarter, 300, 100, {-15, 0, 0}},
        {2000, 300, 300, {0, 0, 15}}, // beyond the rim: half a turn
    };
    for (const Case& c : cases) {
        camera.ResetView();
        // Needed because ResetView sets the ball radius back to 1.
        camera.SetScreenSize(700, 575, 0.9f);
        RightDrag(c.x, c.y0, c.y1);
        camera.Advance(0.016f);
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(Near(Offset(), c.offset, 0.05f));
        EXPECT_NEAR(camera.Eye().y, camera.Target().y, 1e-4f) << "the eye stays level with the target";
        Send(WM_RBUTTONUP);
    }
}

TEST_F(OrbitCameraTest, OnlyTheOrbitButtonDragsTheBall) {
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(350, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 300));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(100, 300));
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(Offset(), {0, 0, -15}));

    // By default the left button does not orbit; with orbitButtons set to 1 it does, and a move
    // after its release has no effect, leaving the half turn from the rim.
    camera.orbitButtons = 1;
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(350, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(2000, 300));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(2000, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(350, 300)); // after the release: no effect
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(Offset(), {0, 0, 15}, 1e-3f));
}

TEST_F(OrbitCameraTest, MovementIsRelativeToTheHeading) {
    // W and D together for 0.1 s at 50 units/s: a diagonal step of length 5.
    Send(WM_KEYDOWN, 'W');
    Send(WM_KEYDOWN, 'D');
    camera.Advance(0.1f);
    // leg is 5 / sqrt(2), about 3.54, along both x and z; the eye keeps its -z offset because
    // moving shifts eye and target together.
    const float leg = 5.0f / std::sqrt(2.0f);
    EXPECT_TRUE(Near(camera.Target(), {leg, 0, leg}));
    EXPECT_TRUE(Near(Offset(), {0, 0, -15}));
    Send(WM_KEYUP, 'D');

    // Turned a quarter so that the eye looks along +x: forward now moves along +x.
    const D3DXVECTOR3 start = camera.Target();
    // The drag to 573 swings the eye to -x of the target, so W, still held, moves 0.1 s * 50 = 5
    // along +x.
    RightDrag(700 - (350 - static_cast<int>(std::lround(315 * std::sin(kPi / 4)))));
    camera.Advance(0.1f);
    EXPECT_TRUE(Near(camera.Target() - start, {5, 0, 0}, 0.02f));
}

TEST_F(OrbitCameraTest, TheTargetStaysInsideTheBounds) {
    const D3DXVECTOR3 low(-1, -1, -1), high(1, 2, 3);
    camera.SetBounds(true, &low, &high);
    Send(WM_KEYDOWN, 'W');
    Send(WM_KEYDOWN, 'E');
    Send(WM_KEYDOWN, 'A');
    // Ten seconds of W, E and A push x to the minimum corner and y and z to the maximum.
    camera.Advance(10.0f);
    EXPECT_TRUE(Near(camera.Target(), {-1, 2, 3}));

    const D3DXVECTOR3 wider(9, 9, 9);
    // A null corner keeps its value; the new maximum frees y and z, so 0.01 s at 50 moves 0.5
    // split as 0.5 / sqrt(3) per axis while x stays clamped at -1.
    camera.SetBounds(true, nullptr, &wider);
    camera.Advance(0.01f);
    const float leg = 50.0f * 0.01f / std::sqrt(3.0f);
    EXPECT_TRUE(Near(camera.Target(), {-1, 2 + leg, 3 + leg})) << "the minimum corner kept its value";

    // Disabling bounds lets one second at 50 move x by 50 / sqrt(3), about 28.9, well past -20.
    camera.SetBounds(false, nullptr, nullptr);
    camera.Advance(1.0f);
    EXPECT_LT(camera.Target().x, -20.0f);
}

TEST_F(OrbitCameraTest, HomeResetsTheViewOnEveryFrameItIsHeld) {
    RightDrag(100);
    Wheel(2);
    camera.Advance(0.016f);
    ASSERT_GT(std::fabs(Offset().x), 1.0f);

    // While Home is held each Advance resets the view before applying that frame's wheel notch,
    // giving 15 * 0.9 = 13.5; the next held frame resets to 15 again and undoes any drag.
    Send(WM_KEYDOWN, VK_HOME);
    Wheel(1);
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(camera.Target(), {0, 0, 0}));
    EXPECT_TRUE(Near(Offset(), {0, 0, -13.5f})) << "reset first, then this frame's notch";
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(Offset(), {0, 0, -15})) << "reset again while held";
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 300));
    camera.Advance(0.016f);
    EXPECT_TRUE(Near(Offset(), {0, 0, -15})) << "a drag during the hold is undone";

    Send(WM_KEYUP, VK_HOME);
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 300));
    // After the release the new drag survives two Advances.
    camera.Advance(0.016f);
    camera.Advance(0.016f);
    EXPECT_GT(std::fabs(Offset().x), 1.0f) << "released: the drag stays";
}

TEST_F(OrbitCameraTest, ResetViewRestoresTheDefaultsWithBallRadiusOne) {
    RightDrag(600);
    Wheel(-3);
    camera.Advance(0.016f);
    camera.ResetView();
    // ResetView restores the defaults at once, but the eye stays at (0, 50, 0) until Advance
    // places it on the orbit.
    EXPECT_TRUE(Near(camera.Eye(), {0, 50, 0})) << "the default eye until the next Advance";
    EXPECT_TRUE(Near(camera.Target(), {0, 0, 0}));
    EXPECT_FLOAT_EQ(camera.distance, 15.0f);

    // With radius 1.0 (not 0.9), x = 525 puts the ball point 30 degrees right: a 60 degree turn.
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(350, 300));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(525, 300));
    camera.Advance(0.016f);
    // The -60 degree turn about y puts the eye at (15 sin(-60°), 0, -15 cos 60°), about (-12.99,
    // 0, -7.5).
    EXPECT_TRUE(Near(Offset(), {15 * std::sin(-kPi / 3), 0, -15 * std::cos(kPi / 3)}, 1e-3f));
}

TEST_F(OrbitCameraTest, FollowViewOverTheBoardIsWellDefined) {
    // The game points the camera every frame after Advance: eye (0, 100, 0), target 5 above a stone.
    camera.Advance(0.016f);
    const D3DXVECTOR3 eye(0, 100, 0), centre(0, 5, 0), stone(-25, 36.5f, 0);
    camera.SetEyeAndTarget(&eye, &centre);
    EXPECT_TRUE(Near(*camera.ViewMatrix(), D3DXMATRIX(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 100, 1)));
    camera.SetEyeAndTarget(&eye, &stone);
    EXPECT_TRUE(Near(*camera.ViewMatrix(), LookAt(eye, stone, {0, 1, 0})));
    EXPECT_TRUE(Near(camera.Eye(), eye));
}
