/*
 * Keeps the camera's eye and target and builds its view and projection matrices from them. It also
 * gathers window messages into per-action key flags, mouse-button flags and a count of wheel
 * notches. ComputeVelocity turns the held keys into a movement vector. SetEyeAndTarget also
 * records the pair as the defaults that ResetView returns to.
 */
#include "camera/Camera.h"

#include "platform/window/Cursor.h"

namespace {

/// Whether a and b are parallel (or either is zero), relative to their lengths.
bool Parallel(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    // The squared length of a x b equals |a|² |b|² sin² of the angle between them, so the test
    // passes for angles under about 1e-6 radians. It also passes when either vector is zero (0 <=
    // 0).
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    return D3DXVec3LengthSq(&cross) <= 1e-12f * D3DXVec3LengthSq(&a) * D3DXVec3LengthSq(&b);
}

} // namespace

Camera::Camera() {
    const D3DXVECTOR3 startEye(0, 0, 0), startTarget(0, 0, 1);
    // The camera starts at the origin, looking along +z. SetLens is called with the lens fields'
    // initial values so the projection matrix is built.
    SetEyeAndTarget(&startEye, &startTarget);
    SetLens(fov, aspect, zNear, zFar);
}

int Camera::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: {
        const KeyAction action = KeyToAction(wParam);
        // Key auto-repeat sends WM_KEYDOWN again while a key is held. Checking KeyHeld keeps
        // KeyPressed from being set again until the key has been released.
        if (action != KeyAction::None && !(keyState[static_cast<int>(action)] & KeyHeld)) {
            keyState[static_cast<int>(action)] = KeyHeld | KeyPressed;
        }
        return 0;
    }
    case WM_KEYUP: {
        const KeyAction action = KeyToAction(wParam);
        if (action != KeyAction::None) {
            // Only KeyHeld is cleared, so a key pressed and released between two reads still shows
            // KeyPressed.
            keyState[static_cast<int>(action)] &= ~KeyHeld;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        (message == WM_LBUTTONDOWN ? leftDown : message == WM_MBUTTONDOWN ? middleDown : rightDown) = true;
        // Capturing the mouse makes moves and button releases outside the window still arrive
        // here. Button presses are the only messages that return 1.
        SetCapture(window);
        return 1;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        (message == WM_LBUTTONUP ? leftDown : message == WM_MBUTTONUP ? middleDown : rightDown) = false;
        // Capture is released only when the last of the three buttons is up.
        if (!leftDown && !middleDown && !rightDown) {
            ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Several wheel messages may arrive between two frames; every notch counts.
        wheelSteps += GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        return 0;
    default:
        return 0;
    }
}

void Camera::ResetView() {
    const D3DXVECTOR3 eyeCopy = defaultEye, targetCopy = defaultTarget;
    SetEyeAndTarget(&eyeCopy, &targetCopy);
}

KeyAction Camera::KeyToAction(WPARAM key) const {
    switch (key) {
    case 'A':
    case VK_NUMPAD4:
        return KeyAction::Left;
    case 'D':
    case VK_NUMPAD6:
        return KeyAction::Right;
    case 'W':
    case VK_NUMPAD8:
        return KeyAction::Forward;
    case 'S':
    case VK_NUMPAD2:
        return KeyAction::Backward;
    case 'E':
    case VK_NUMPAD9:
        return KeyAction::Up;
    case 'Q':
    case VK_NUMPAD3:
        return KeyAction::Down;
    case VK_HOME:
        return KeyAction::Home;
    default:
        return KeyAction::None;
    }
}

void Camera::SetEyeAndTarget(const D3DXVECTOR3* newEye, const D3DXVECTOR3* newTarget) {
    // If either pointer is null, nothing changes.
    if (newEye == nullptr || newTarget == nullptr) {
        return;
    }
    eye = *newEye;
    target = *newTarget;
    defaultEye = eye;
    defaultTarget = target;
    BuildView(D3DXVECTOR3(0, 1, 0));
}

void Camera::SetLens(float newFov, float newAspect, float newNear, float newFar) {
    fov = newFov;
    aspect = newAspect;
    zNear = newNear;
    zFar = newFar;
    // The projection matrix is left-handed and rebuilt on every call.
    D3DXMatrixPerspectiveFovLH(&projection, fov, aspect, zNear, zFar);
}

void Camera::SetSpeeds(float newRotateSpeed, float newMoveSpeed) {
    rotateSpeed = newRotateSpeed;
    moveSpeed = newMoveSpeed;
}

void Camera::EnableKeyMove(bool enable) {
    keyMove = enable;
}

void Camera::SetBounds(bool on, const D3DXVECTOR3* boxMin, const D3DXVECTOR3* boxMax) {
    bounded = on;
    // A null corner keeps the one already stored.
    if (boxMin != nullptr) {
        boundsMin = *boxMin;
    }
    if (boxMax != nullptr) {
        boundsMax = *boxMax;
    }
}

bool Camera::IsHeld(KeyAction action) const {
    return (keyState[static_cast<int>(action)] & KeyHeld) != 0;
}

// Opposite keys cancel out, and the sum is normalised before scaling. Forward with Right gives (1,
// 0, 1), which becomes about (0.707, 0, 0.707) x moveSpeed, so moving diagonally is no faster. Up
// and Down count only when verticalMove is set.
void Camera::ComputeVelocity() {
    D3DXVECTOR3 direction(0, 0, 0);
    if (keyMove) {
        direction.z += IsHeld(KeyAction::Forward) ? 1.0f : 0.0f;
        direction.z -= IsHeld(KeyAction::Backward) ? 1.0f : 0.0f;
        if (verticalMove) {
            direction.y += IsHeld(KeyAction::Up) ? 1.0f : 0.0f;
            direction.y -= IsHeld(KeyAction::Down) ? 1.0f : 0.0f;
        }
        direction.x += IsHeld(KeyAction::Right) ? 1.0f : 0.0f;
        direction.x -= IsHeld(KeyAction::Left) ? 1.0f : 0.0f;
    }
    D3DXVec3Normalize(&velocity, &direction);
    velocity *= moveSpeed;
}

void Camera::BuildView(const D3DXVECTOR3& up) {
    D3DXVECTOR3 at = target;
    D3DXVECTOR3 sight = at - eye;
    // When the eye and target coincide, the view looks one unit along +z.
    if (D3DXVec3LengthSq(&sight) == 0.0f) {
        sight = D3DXVECTOR3(0, 0, 1);
        at = eye + sight;
    }
    D3DXVECTOR3 viewUp = up;
    // An up vector parallel to the line of sight falls back to +z, or to +y if the sight runs
    // along z. Looking straight down, at (0, -1, 0), with up (0, 1, 0) gives an up of (0, 0, 1).
    if (Parallel(viewUp, sight)) {
        viewUp = D3DXVECTOR3(0, 0, 1);
        if (Parallel(viewUp, sight)) {
            viewUp = D3DXVECTOR3(0, 1, 0);
        }
    }
    D3DXMatrixLookAtLH(&view, &eye, &at, &viewUp);
}
