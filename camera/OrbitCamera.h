#pragma once
// A camera whose eye circles its target.
#include "camera/Arcball.h"
#include "camera/Camera.h"

#include <cfloat>

/// Keeps the eye at `distance` from the target, turned around it by an arcball that a mouse button
/// drags; the wheel changes the distance by 10 % per notch within [minDistance, maxDistance], and
/// the movement keys (off until `EnableKeyMove`) slide the target relative to the camera's heading.
/// Every `Advance` recomputes the eye from the target, so only the target of `SetEyeAndTarget`
/// carries over.
class OrbitCamera : public Camera {
public:
    OrbitCamera();

    /// Forwards the message to `Camera::OnMessage`, then drags the arcball with the orbit button
    /// (client x and y from lParam). Returns 0.
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Applies Home, the movement keys (elapsed in seconds), the wheel and the arcball, in that
    /// order, and rebuilds the view.
    void Advance(float elapsed) override;
    /// Back to the default eye, target and distance, with the arcball reset (radius 1.0).
    void ResetView() override;

    /// Starts turning the orbit by a drag from (x, y), client pixels: what the orbit button going down
    /// there does.
    void BeginOrbitDrag(int x, int y) { orbitBall.BeginDrag(x, y); }
    /// The drag moved to (x, y), client pixels.
    void DragOrbitTo(int x, int y) { orbitBall.Drag(x, y); }
    /// The drag ends, as the orbit button going up.
    void EndOrbitDrag() { orbitBall.EndDrag(); }
    /// Wheel notches of zoom for the next Advance (positive: forward, closer).
    void Zoom(int notches) { wheelSteps += notches; }

    /// Screen size in pixels and ball radius (fraction of half the width) for the arcball.
    void SetScreenSize(int width, int height, float radius);
    /// Current and default distance, and the limits, in world units.
    void SetDistance(float defaultDistance, float minDistance, float maxDistance);

protected:
    Arcball orbitBall;            ///< rotation of the eye around the target
    int orbitButtons = 4;         ///< button dragging orbitBall: 1 left, 2 middle, 4 right
    int zoomButtons = 8;          ///< 8: the wheel zooms; any other value discards wheel notches
    float distance = 5.0f;        ///< eye-to-target distance
    float defaultDistance = 5.0f; ///< distance restored by ResetView
    float minDistance = 1.0f;     ///< lower distance limit
    float maxDistance = FLT_MAX;  ///< upper distance limit
};
