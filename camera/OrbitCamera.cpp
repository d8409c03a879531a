/*
 * Orbits the eye around the target. OnMessage first lets Camera record keys, buttons and wheel
 * notches, then sends the orbit button's press, every mouse move and the release to the arcball.
 * Advance uses that state once per frame: Home resets the view, held keys give a step, and wheel
 * notches scale the distance. The inverse of the arcball rotation turns the unit up and ahead axes
 * and the step into world axes, and the eye is placed `distance` behind the target along ahead.
 */
#include "camera/OrbitCamera.h"

#include <algorithm>

namespace {

/// Relative change of the distance per wheel notch; forward notches bring the eye closer.
constexpr float kZoomPerNotch = 0.1f;

/// zoomButtons value that lets the wheel change the distance.
constexpr int kWheelZoom = 8;

/// value limited to [low, high]; high wins when the box is inverted.
float Clamp(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}

} // namespace

OrbitCamera::OrbitCamera() {
    keyMove = false;
}

int OrbitCamera::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Camera::OnMessage(window, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    // The comparisons are exact, so an orbitButtons value that combines bits (for example 5)
    // matches no button and the arcball is never dragged.
    const bool orbitDown = (message == WM_LBUTTONDOWN && orbitButtons == 1) ||
                           (message == WM_MBUTTONDOWN && orbitButtons == 2) ||
                           (message == WM_RBUTTONDOWN && orbitButtons == 4);
    const bool orbitUp = (message == WM_LBUTTONUP && orbitButtons == 1) ||
                         (message == WM_MBUTTONUP && orbitButtons == 2) ||
                         (message == WM_RBUTTONUP && orbitButtons == 4);
    if (orbitDown) {
        BeginOrbitDrag(x, y);
    } else if (message == WM_MOUSEMOVE) {
        DragOrbitTo(x, y);
    } else if (orbitUp) {
        EndOrbitDrag();
    }
    return 0;
}

void OrbitCamera::Advance(float elapsed) {
    if (IsHeld(KeyAction::Home)) {
        ResetView();
    }
    ComputeVelocity();
    const D3DXVECTOR3 step = velocity * elapsed;

    if (wheelSteps != 0 && zoomButtons == kWheelZoom) {
        // The change is linear in the notch count. From distance 10, two forward notches give 10 -
        // 2*10*0.1 = 8, and one backward notch gives 11. Ten forward notches reach 0, which the
        // minimum clamp then raises.
        distance -= wheelSteps * distance * kZoomPerNotch;
    }
    // The maximum is applied before the minimum, so minDistance wins when the limits are inverted.
    distance = std::min(distance, maxDistance);
    if (distance < minDistance) {
        distance = minDistance;
    }
    // Notches are cleared even when zoomButtons is not 8, so they never build up.
    wheelSteps = 0;

    D3DXMATRIX inverse; // identity, kept should the rotation ever be singular
    D3DXMatrixInverse(&inverse, nullptr, orbitBall.RotationMatrix());
    const D3DXVECTOR3 unitUp(0, 1, 0), unitAhead(0, 0, 1);
    D3DXVECTOR3 up, ahead, move;
    D3DXVec3TransformCoord(&up, &unitUp, &inverse);
    D3DXVec3TransformCoord(&ahead, &unitAhead, &inverse);
    // The step is in camera axes; the same inverse carries it into world axes, so the keys move
    // the target relative to the current heading.
    D3DXVec3TransformCoord(&move, &step, &inverse);
    target += move;
    // Only the target is clamped; the eye derived from it may lie outside the box.
    if (bounded) {
        target.x = Clamp(target.x, boundsMin.x, boundsMax.x);
        target.y = Clamp(target.y, boundsMin.y, boundsMax.y);
        target.z = Clamp(target.z, boundsMin.z, boundsMax.z);
    }
    // With no rotation, target (0, 0, 0) and distance 5 give eye (0, 0, -5), looking along +z.
    eye = target - ahead * distance;
    BuildView(up);
}

void OrbitCamera::ResetView() {
    Camera::ResetView();
    // The default distance is restored unclamped; the next Advance brings it within the limits.
    distance = defaultDistance;
    orbitBall.ResetBall();
}

void OrbitCamera::SetScreenSize(int width, int height, float radius) {
    orbitBall.SetScreenSize(width, height, radius);
}

void OrbitCamera::SetDistance(float newDefault, float newMin, float newMax) {
    // The limits are not checked against each other or the current distance; Advance enforces them
    // later.
    distance = newDefault;
    defaultDistance = newDefault;
    minDistance = newMin;
    maxDistance = newMax;
}
