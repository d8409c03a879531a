/*
 * Checks FreeCamera's eye, target, forward and right vectors, and its view matrix, after
 * construction and after LookAt, Yaw, Pitch and MoveForward. Expected values are worked by hand or
 * built with D3DXMatrixLookAtLH. Results that pass through trigonometry go through ExpectNear with
 * a 1e-5 tolerance; exact results use EXPECT_EQ.
 */
#include "viewer/FreeCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// acos(0) is pi/2 in float, a quarter turn for the rotation tests.
const float HalfPi = std::acos(0.0f);

} // namespace

TEST(FreeCameraTest, StartsAtTheOriginLookingDownMinusZ) {
    FreeCamera camera;
    EXPECT_EQ(camera.Eye(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(camera.Target(), D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(camera.Forward(), D3DXVECTOR3(0, 0, -1));
    ExpectNear(camera.Right(), D3DXVECTOR3(-1, 0, 0)); // up × forward
    D3DXMATRIX expected;
    const D3DXVECTOR3 eye(0, 0, 0), target(0, 0, -1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&expected, &eye, &target, &up);
    EXPECT_EQ(camera.View(), expected);
}

TEST(FreeCameraTest, LookAtKeepsTheRightVectorUnnormalized) {
    FreeCamera camera;
    camera.LookAt(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 2, 0));
    EXPECT_EQ(camera.Forward(), D3DXVECTOR3(1, 0, 0));
    // Right is up × forward without normalising: (0,2,0) × (1,0,0) = (2·0−0·0, 0·1−0·0, 0·0−2·1) =
    // (0,0,−2), so the length of up carries through.
    ExpectNear(camera.Right(), D3DXVECTOR3(0, 0, -2));
}

TEST(FreeCameraTest, YawTurnsTheLineOfSightAboutUpAndKeepsTheEye) {
    FreeCamera camera;
    camera.LookAt(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 4), D3DXVECTOR3(0, 1, 0));
    camera.Yaw(HalfPi);
    EXPECT_EQ(camera.Eye(), D3DXVECTOR3(1, 2, 3));
    // A quarter-turn yaw takes forward from +z to +x, so the target one unit ahead moves from
    // (1,2,4) to (2,2,3).
    ExpectNear(camera.Forward(), D3DXVECTOR3(1, 0, 0));
    ExpectNear(camera.Target(), D3DXVECTOR3(2, 2, 3));
}

TEST(FreeCameraTest, PitchTurnsTheLineOfSightAboutRight) {
    FreeCamera camera;
    camera.LookAt(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    camera.Pitch(HalfPi / 2);
    const float s = std::sqrt(0.5f);
    // Right here is (0,1,0) × (0,0,1) = (1,0,0); pitching by pi/4 about it tips forward from +z
    // down to (0,−√½,√½).
    ExpectNear(camera.Forward(), D3DXVECTOR3(0, -s, s));
}

TEST(FreeCameraTest, MoveForwardShiftsEyeAndTargetAlongTheLineOfSight) {
    FreeCamera camera;
    camera.LookAt(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 1, 0));
    camera.MoveForward(0.5f);
    EXPECT_EQ(camera.Eye(), D3DXVECTOR3(0, 0, 0.5f));
    EXPECT_EQ(camera.Target(), D3DXVECTOR3(0, 0, 10.5f));
    camera.MoveForward(-0.5f);
    // Moving back by the same step returns the eye exactly, since 0.5 and 0.5 × 1 are exact in
    // float.
    EXPECT_EQ(camera.Eye(), D3DXVECTOR3(0, 0, 0));
}
