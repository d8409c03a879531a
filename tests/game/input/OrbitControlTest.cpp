// The player's mouse settings on the orbit: the drag as the camera sees it.
#include "game/input/OrbitControl.h"

#include <gtest/gtest.h>

namespace {

// Each row drags from (100, 200): the point seen is that start plus the offset times sensitivity,
// mirrored when inverted; 2 to (130, 190) gives 100+30*2, 200-10*2 = 160, 180.
TEST(OrbitControlTest, TheDragFromWhereTheButtonWentDownIsScaledAndMirrored) {
    const struct {
        float sensitivity;
        bool invert;
        int x, y; ///< where the drag reached; it began at (100, 200)
        // Sensitivity 10 to x 5000 reaches 100+4900*10 = 49100, expected as 32767, the top of
        // GET_X_LPARAM's signed 16 bits.
        int seenX, seenY;
    } cases[] = {
        {1.0f, false, 130, 190, 130, 190}, {2.0f, false, 130, 190, 160, 180},
        {0.5f, false, 130, 190, 115, 195}, {1.0f, true, 130, 190, 70, 210},
        {3.0f, true, 90, 200, 130, 200},   {10.0f, false, 5000, 200, 32767, 200},
    };
    for (const auto& c : cases) {
        // A fresh control per row, so no drag carries over.
        OrbitControl orbit;
        orbit.sensitivity = c.sensitivity;
        orbit.invert = c.invert;
        // The press passes unchanged and fixes the drag's start.
        EXPECT_EQ(orbit.Adjust(WM_RBUTTONDOWN, MAKELPARAM(100, 200)), MAKELPARAM(100, 200));
        const LPARAM moved = orbit.Adjust(WM_MOUSEMOVE, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(GET_X_LPARAM(moved), c.seenX) << c.sensitivity << (c.invert ? " inverted" : "");
        EXPECT_EQ(GET_Y_LPARAM(moved), c.seenY) << c.sensitivity << (c.invert ? " inverted" : "");
        const LPARAM released = orbit.Adjust(WM_RBUTTONUP, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(released, moved) << "the release ends the drag where the last move did";
        EXPECT_EQ(orbit.Adjust(WM_MOUSEMOVE, MAKELPARAM(c.x, c.y)), MAKELPARAM(c.x, c.y))
            << "moves without the button pass unchanged";
    }
}

} // namespace
