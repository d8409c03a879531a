/*
 * Tests the shared camera base through ProbeCamera, whose Advance only recomputes velocity and
 * which exposes the protected state, so each test can feed Windows messages to OnMessage and then
 * read key state, button flags, wheel steps and velocity directly. Helpers send key messages with
 * a null window, build reference look-at matrices and transform points to check views. Most tests
 * build a fresh camera per case because key state, velocity and wheel steps persist across
 * messages. The window-fixture test at the end passes a real window handle so that mouse capture
 * can be observed.
 */
#include "camera/Camera.h"

#include "tests/camera/NearExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

/// The shared camera state with an Advance that only computes the velocity, and its protected
/// state opened for inspection.
class ProbeCamera : public Camera {
public:
    // Only ComputeVelocity runs, so tests read the velocity from the held keys without moving the
    // eye or target; the elapsed time is ignored.
    void Advance(float) override { ComputeVelocity(); }
    using Camera::keyMove;
    using Camera::keyState;
    using Camera::leftDown;
    using Camera::middleDown;
    using Camera::rightDown;
    using Camera::velocity;
    using Camera::verticalMove;
    using Camera::wheelSteps;
};

// Sends one key message with a null window and zero lParam; the return value is dropped.
void Key(Camera& camera, UINT message, WPARAM key) {
    camera.OnMessage(nullptr, message, key, 0);
}

// Sends WM_KEYDOWN for each key in order and never a key-up, so the keys stay held on this camera
// until released explicitly.
void Hold(Camera& camera, std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        Key(camera, WM_KEYDOWN, key);
    }
}

D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    return m;
}

/// p transformed by the row-vector matrix m (w = 1, no division).
D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// Checks all sixteen elements and returns false at the first NaN or infinity.
bool AllFinite(const D3DXMATRIX& m) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (!std::isfinite(m(row, col))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(CameraTest, KeyToActionMapsTheMovementKeys) {
    // Letters map only as their uppercase codes; lowercase 'a', keypad 5, the arrow keys and a
    // value with bits above 0xFFFF all give None.
    const std::pair<WPARAM, KeyAction> cases[] = {
        {'A', KeyAction::Left},        {VK_NUMPAD4, KeyAction::Left},
        {'D', KeyAction::Right},       {VK_NUMPAD6, KeyAction::Right},
        {'W', KeyAction::Forward},     {VK_NUMPAD8, KeyAction::Forward},
        {'S', KeyAction::Backward},    {VK_NUMPAD2, KeyAction::Backward},
        {'E', KeyAction::Up},          {VK_NUMPAD9, KeyAction::Up},
        {'Q', KeyAction::Down},        {VK_NUMPAD3, KeyAction::Down},
        {VK_HOME, KeyAction::Home},    {'a', KeyAction::None},
        {'Z', KeyAction::None},        {VK_LEFT, KeyAction::None},
        {VK_NUMPAD5, KeyAction::None}, {VK_SPACE, KeyAction::None},
        {0, KeyAction::None},          {0x10000 + 'W', KeyAction::None},
    };
    ProbeCamera camera;
    for (const auto& [key, action] : cases) {
        EXPECT_EQ(camera.KeyToAction(key), action) << "key " << key;
    }
}

TEST(CameraTest, KeyStateRecordsHeldAndPressedBits) {
    struct Case {
        const char* label;
        std::initializer_list<UINT> messages; ///< WM_KEYDOWN / WM_KEYUP of 'W'
        std::uint8_t expected;
    };
    // Auto-repeated key-downs leave the same value as a single press, and a key-up with no prior
    // press leaves zero; every message returns 0.
    const Case cases[] = {
        {"never pressed", {}, 0x00},
        {"pressed", {WM_KEYDOWN}, 0x81},
        {"auto-repeat", {WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN}, 0x81},
        {"released", {WM_KEYDOWN, WM_KEYUP}, 0x80},
        {"pressed again", {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}, 0x81},
        {"released without a press", {WM_KEYUP}, 0x00},
    };
    for (const Case& c : cases) {
        ProbeCamera camera;
        for (UINT message : c.messages) {
            EXPECT_EQ(camera.OnMessage(nullptr, message, 'W', 0), 0);
        }
        EXPECT_EQ(camera.keyState[static_cast<int>(KeyAction::Forward)], c.expected) << c.label;
    }

    // Unmapped keys change nothing, and a key-up of 'S' releases the Backward action pressed with
    // VK_NUMPAD2, since state is kept per action rather than per key.
    ProbeCamera camera;
    Hold(camera, {'Z', VK_SPACE});
    Key(camera, WM_KEYDOWN, VK_NUMPAD2);
    Key(camera, WM_KEYUP, 'S'); // the keypad twin releases the same action
    // Seven actions are checked, indices 0 to 6, and only Backward is nonzero.
    for (int action = 0; action < 7; ++action) {
        EXPECT_EQ(camera.keyState[action], action == static_cast<int>(KeyAction::Backward) ? 0x80 : 0x00);
    }
}

TEST(CameraTest, VelocityFollowsTheHeldKeysAtMoveSpeed) {
    // Two held axes are normalized before scaling, so a diagonal moves at full speed 5 with each
    // leg 5 / sqrt(2), about 3.54.
    const float diagonal = 5.0f / std::sqrt(2.0f);
    struct Case {
        const char* label;
        std::initializer_list<WPARAM> held;
        D3DXVECTOR3 velocity; ///< with moveSpeed 5
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0, 0}},
        {"forward", {'W'}, {0, 0, 5}},
        {"backward on the keypad", {VK_NUMPAD2}, {0, 0, -5}},
        {"forward and backward cancel", {'W', 'S'}, {0, 0, 0}},
        {"left and right cancel", {'A', 'D'}, {0, 0, 0}},
        {"forward and right: diagonal at full speed", {'W', 'D'}, {diagonal, 0, diagonal}},
        {"up", {'E'}, {0, 5, 0}},
        {"down and left", {'Q', 'A'}, {-diagonal, -diagonal, 0}},
        {"home moves nothing", {VK_HOME}, {0, 0, 0}},
    };
    // A fresh camera per case keeps keys held in earlier cases from adding to the velocity.
    for (const Case& c : cases) {
        ProbeCamera camera;
        Hold(camera, c.held);
        camera.Advance(0.1f);
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(Near(camera.velocity, c.velocity));
    }
}

TEST(CameraTest, DisabledMovementKeysGiveNoVelocity) {
    ProbeCamera camera;
    // With verticalMove off, E, Q and VK_NUMPAD9 are held but give no velocity; W pressed
    // afterwards still gives 5 along +z.
    camera.verticalMove = false;
    Hold(camera, {'E', 'Q', VK_NUMPAD9});
    camera.Advance(0.1f);
    EXPECT_TRUE(Near(camera.velocity, {0, 0, 0}));
    Hold(camera, {'W'});
    camera.Advance(0.1f);
    EXPECT_TRUE(Near(camera.velocity, {0, 0, 5}));

    // W stays held through this part: disabling key movement zeroes the velocity, and re-enabling
    // after SetSpeeds raises the forward speed to the second argument, 50.
    camera.EnableKeyMove(false);
    camera.Advance(0.1f);
    EXPECT_TRUE(Near(camera.velocity, {0, 0, 0}));
    camera.SetSpeeds(0.01f, 50.0f);
    camera.EnableKeyMove(true);
    camera.Advance(0.1f);
    EXPECT_TRUE(Near(camera.velocity, {0, 0, 50}));
}

TEST(CameraTest, MouseButtonsAreTrackedAndPressesReturnOne) {
    ProbeCamera camera;
    // Presses return 1 while releases and mouse moves return 0; each button's flag is tracked on
    // its own, so releasing the right leaves left and middle down.
    EXPECT_EQ(camera.OnMessage(nullptr, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_RBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_MBUTTONDOWN, 0, 0), 1);
    EXPECT_TRUE(camera.leftDown && camera.rightDown && camera.middleDown);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_RBUTTONUP, 0, 0), 0);
    EXPECT_TRUE(camera.leftDown && !camera.rightDown && camera.middleDown);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_LBUTTONUP, 0, 0), 0);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_MBUTTONUP, 0, 0), 0);
    EXPECT_FALSE(camera.leftDown || camera.rightDown || camera.middleDown);
    EXPECT_EQ(camera.OnMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)), 0);
}

TEST(CameraTest, WheelNotchesAccumulateUntilTheNextAdvanceTakesThem) {
    struct Case {
        std::initializer_list<int> deltas; ///< WM_MOUSEWHEEL deltas
        int steps;
    };
    // Each delta counts whole notches of 120: 60 and -119 count none, and 360 then -120 nets 2. No
    // Advance runs, so the steps stay in wheelSteps.
    const Case cases[] = {
        {{120}, 1}, {{-240}, -2}, {{60}, 0}, {{-119}, 0}, {{120, 120}, 2}, {{360, -120}, 2},
    };
    for (const Case& c : cases) {
        ProbeCamera camera;
        for (int delta : c.deltas) {
            EXPECT_EQ(camera.OnMessage(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0), 0);
        }
        EXPECT_EQ(camera.wheelSteps, c.steps);
    }
}

TEST(CameraTest, SetEyeAndTargetBuildsTheLookAtView) {
    ProbeCamera camera;
    // The default view is the look-at from the origin toward +z with +y up.
    EXPECT_TRUE(Near(*camera.ViewMatrix(), LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0})));
    const D3DXVECTOR3 eye(3, 40, -20), target(-25, 36.5f, 0);
    camera.SetEyeAndTarget(&eye, &target);
    EXPECT_TRUE(Near(camera.Eye(), eye));
    EXPECT_TRUE(Near(camera.Target(), target));
    EXPECT_TRUE(Near(*camera.ViewMatrix(), LookAt(eye, target, {0, 1, 0})));

    const D3DXVECTOR3 other(1, 2, 3);
    // A null eye or a null target makes the whole call have no effect; the other argument is not
    // applied either.
    camera.SetEyeAndTarget(nullptr, &other);
    camera.SetEyeAndTarget(&other, nullptr);
    EXPECT_TRUE(Near(camera.Eye(), eye));
    EXPECT_TRUE(Near(camera.Target(), target));
}

TEST(CameraTest, LookingStraightDownShowsPlusZAtTheTop) {
    // The game's follow camera over the board centre: eye (0, 100, 0), target (0, 5, 0).
    ProbeCamera camera;
    const D3DXVECTOR3 eye(0, 100, 0), target(0, 5, 0);
    camera.SetEyeAndTarget(&eye, &target);
    const D3DXMATRIX& view = *camera.ViewMatrix();
    // The view direction is parallel to the +y up vector here, yet the expected matrix maps world
    // +z to view +y and world +x to view +x, with the target 95 units ahead.
    EXPECT_TRUE(Near(view, D3DXMATRIX(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 100, 1)));
    EXPECT_TRUE(Near(Transform(target, view), {0, 0, 95}));
    EXPECT_TRUE(Near(Transform({10, 5, 0}, view), {10, 0, 95})) << "+x is to the right";
    EXPECT_TRUE(Near(Transform({0, 5, 10}, view), {0, 10, 95})) << "+z is up";
}

TEST(CameraTest, DegenerateViewsStayFinite) {
    const std::pair<D3DXVECTOR3, D3DXVECTOR3> cases[] = {
        {{0, 50, 0}, {0, 0, 0}},  // the game's start view
        {{0, -10, 0}, {0, 5, 0}}, // straight up
        {{7, 7, 7}, {7, 7, 7}},   // eye on the target
    };
    // Each case has a view direction along y, pointing down, up, or of zero length with the eye on
    // the target; the matrix must still be finite.
    for (const auto& [eye, target] : cases) {
        ProbeCamera camera;
        camera.SetEyeAndTarget(&eye, &target);
        EXPECT_TRUE(AllFinite(*camera.ViewMatrix()));
        // The eye sits at the view's origin whatever the orientation.
        EXPECT_TRUE(Near(Transform(eye, *camera.ViewMatrix()), {0, 0, 0}));
    }
}

TEST(CameraTest, SetLensBuildsTheProjection) {
    ProbeCamera camera;
    D3DXMATRIX expected;
    // The default lens has a 0.7853982 radian field of view, aspect 1, near 1 and far 1000; the
    // comparison uses the tighter 1e-6 tolerance.
    D3DXMatrixPerspectiveFovLH(&expected, 0.7853982f, 1.0f, 1.0f, 1000.0f);
    EXPECT_TRUE(Near(*camera.ProjMatrix(), expected, 1e-6f));
    camera.SetLens(0.7853982f, 700.0f / 575.0f, 1.0f, 300.0f);
    D3DXMatrixPerspectiveFovLH(&expected, 0.7853982f, 700.0f / 575.0f, 1.0f, 300.0f);
    EXPECT_TRUE(Near(*camera.ProjMatrix(), expected, 1e-6f));
}

#include "tests/camera/WindowFixture.h"

TEST_F(CameraWindowTest, AHeldButtonCapturesTheMouseUntilTheLastIsReleased) {
    ProbeCamera camera;
    // The first button press captures the mouse, and capture holds while any button is down,
    // ending only when the last button goes up.
    EXPECT_EQ(camera.OnMessage(window, WM_RBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_EQ(camera.OnMessage(window, WM_LBUTTONDOWN, 0, 0), 1);
    camera.OnMessage(window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), window) << "the left button is still held";
    camera.OnMessage(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}
