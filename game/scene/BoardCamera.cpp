/*
 * Wraps an OrbitCamera. Restore sets it up for the back buffer, HandleMessage passes every window
 * message to it through the mouse settings, and Advance or Hold rebuilds its view. Follow and
 * LookAlong place eye and target directly. PadOrbit drives the same arcball drag the right mouse
 * button uses by simulating a drag that starts at the middle of the screen. The shared orbiting
 * flag keeps pad and mouse from starting an orbit while the other one runs.
 */
#include "game/scene/BoardCamera.h"

#include "game/app/TickClock.h"
#include "platform/gfx/Direct3DDevice.h"

#include <cmath>

namespace {

/// The pad's drag starts again from the middle once it is this many pixels away, so that it never
/// reaches the rim of the arcball, where a drag stops turning.
constexpr float kOrbitRestart = 60.0f;

} // namespace

void BoardCamera::Restore(UINT backBufferWidth, UINT backBufferHeight) {
    width = backBufferWidth;
    height = backBufferHeight;
    const D3DXVECTOR3 eye(0, 50, 0);
    const D3DXVECTOR3 target(0, 0, 0);
    camera.SetEyeAndTarget(&eye, &target);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // A height of 0 falls back to an aspect of 1 instead of dividing by zero.
    camera.SetLens(0.7853982f, h > 0 ? w / h : 1.0f, 1.0f, 300.0f);
    camera.SetSpeeds(0.01f, 50.0f);
    camera.EnableKeyMove(true);
    camera.SetScreenSize(static_cast<int>(width), static_cast<int>(height), 0.9f);
    camera.SetDistance(15.0f, 5.0f, 50.0f);
    const D3DXVECTOR3 boundsMin(-2000, -2000, -2000);
    const D3DXVECTOR3 boundsMax(2000, 2000, 2000);
    camera.SetBounds(true, &boundsMin, &boundsMax);
}

void BoardCamera::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    camera.OnMessage(window, message, wParam, mouse.Adjust(message, lParam));
    if (message == WM_RBUTTONDOWN) {
        orbiting = true;
    } else if (message == WM_RBUTTONUP) {
        // The mouse takes over a pad's orbit and ends it.
        padOrbiting = false;
        orbiting = false;
        // Resetting the view on release ends the orbit, and the follow takes over again.
        camera.ResetView();
    }
}

void BoardCamera::Advance() {
    camera.Advance(static_cast<float>(kTickSeconds));
}

void BoardCamera::Hold() {
    camera.Advance(0.0f);
}

void BoardCamera::Follow(const D3DXVECTOR3& stone) {
    const D3DXVECTOR3 eye(0, kFollowHeight, 0);
    const D3DXVECTOR3 target(stone.x, stone.y + kLookAbove, stone.z);
    camera.SetEyeAndTarget(&eye, &target);
}

void BoardCamera::LookAlong(const CameraAim& aim) {
    const D3DXVECTOR3 eye(aim.eye.x, aim.eye.y, aim.eye.z);
    const D3DXVECTOR3 target(aim.stone.x, aim.stone.y + kLookAbove, aim.stone.z);
    camera.SetEyeAndTarget(&eye, &target);
}

void BoardCamera::PadOrbit(float pixels, float zoomNotches) {
    if (!padOrbiting) {
        if (orbiting)
            return; // the mouse orbits
        // The mouse settings are told of a right press at the middle, just as a real press would
        // reach them.
        mouse.Adjust(WM_RBUTTONDOWN, MAKELPARAM(MiddleX(), MiddleY()));
        camera.BeginOrbitDrag(MiddleX(), MiddleY());
        orbiting = true;
        padOrbiting = true;
        padOffset = 0;
        padZoom = 0;
    }
    padZoom += zoomNotches;
    // Only whole notches are given to Zoom and the fraction is kept: three leans of 0.4 reach 1.2,
    // so Zoom(1) runs and 0.2 stays. The cast cuts toward zero, so −1.3 gives Zoom(−1) and keeps
    // −0.3.
    if (std::fabs(padZoom) >= 1.0f) {
        const int notches = static_cast<int>(padZoom);
        camera.Zoom(notches);
        padZoom -= static_cast<float>(notches);
    }
    padOffset += pixels;
    const long moved = std::lround(padOffset);
    camera.DragOrbitTo(MiddleX(moved), MiddleY());
    // Past 60 pixels the drag is restarted at the middle, keeping only the sub-pixel remainder:
    // 60.4 rounds to 60 and leaves 0.4.
    if (std::fabs(padOffset) > kOrbitRestart) {
        camera.EndOrbitDrag();
        camera.BeginOrbitDrag(MiddleX(), MiddleY());
        padOffset -= static_cast<float>(moved);
    }
}

void BoardCamera::StopPadOrbit() {
    if (!padOrbiting)
        return;
    // The release is reported at the middle, matching the press PadOrbit simulated.
    mouse.Adjust(WM_RBUTTONUP, MAKELPARAM(MiddleX(), MiddleY()));
    camera.EndOrbitDrag();
    EndOrbit();
}

void BoardCamera::EndOrbit() {
    padOrbiting = false;
    orbiting = false;
    camera.ResetView();
}

void BoardCamera::ApplyTo(Direct3DDevice* device) const {
    device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
    device->SetTransform(D3DTS_PROJECTION, camera.ProjMatrix());
}
