/*
 * Rewrites the mouse coordinates of a right-button drag so the camera sees it scaled, and mirrored
 * when inverted, about the point where the button went down.
 */
#include "game/input/OrbitControl.h"

#include <algorithm>
#include <cmath>

namespace {

/// anchor + offset * factor, rounded and kept within the 16 bits a mouse coordinate has.
int Scaled(int anchor, int point, float factor) {
    // The offset is scaled, not the point: anchor 100, point 110 and factor 2 give 120, while
    // factor -2 (inverted) gives 80.
    const float value = std::round(static_cast<float>(anchor) + static_cast<float>(point - anchor) * factor);
    return static_cast<int>(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace

LPARAM OrbitControl::Adjust(UINT message, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (message == WM_RBUTTONDOWN) {
        dragging = true;
        anchorX = x;
        anchorY = y;
        return lParam;
    }
    // Only moves and the release during a drag are changed, so a move with no drag reaches the
    // camera as it came.
    if (!dragging || (message != WM_MOUSEMOVE && message != WM_RBUTTONUP))
        return lParam;
    if (message == WM_RBUTTONUP)
        dragging = false;
    const float factor = invert ? -sensitivity : sensitivity;
    return MAKELPARAM(Scaled(anchorX, x, factor), Scaled(anchorY, y, factor));
}
