#pragma once
// The player's mouse settings on the camera's orbit: the camera sees a right-button drag scaled
// by the sensitivity and mirrored when inverted, measured from where the button went down.
#include "platform/window/Messages.h"

class OrbitControl {
public:
    float sensitivity = 1.0f; ///< factor on the drag's length, 0.1..10; 1 leaves it as it is
    bool invert = false;      ///< the drag turns the other way

    /// The lParam (client x and y) the camera should see for a mouse message: while the right
    /// button is held, the point's offset from where it went down times the sensitivity, negated
    /// when inverted; other messages unchanged.
    LPARAM Adjust(UINT message, LPARAM lParam);

private:
    bool dragging = false;
    int anchorX = 0;
    int anchorY = 0;
};
