#pragma once
// Mouse-driven rotation: a drag across the screen turns a virtual ball under the cursor.
#include "platform/math/D3DXMath.h"

/// Turns screen drags into a rotation. Only the horizontal screen position is used, so every
/// drag turns about the vertical axis; a drag whose ball points lie at angle a apart turns by 2a.
/// Points farther than ballRadius x half the width from the centre lie on the ball's rim.
class Arcball {
public:
    /// Identity rotation; the screen size is the client size of the foreground window (0 by 0
    /// when there is none; drags then turn nothing until `SetScreenSize` gives a size).
    Arcball();

    /// Identity rotation, no drag in progress, ballRadius 1.0.
    void ResetBall();
    /// Screen size in pixels and ball radius as a fraction of half the width.
    void SetScreenSize(int width, int height, float radius);
    /// Starts a drag at client pixel (x, y).
    void BeginDrag(int x, int y);
    /// While a drag is in progress: the rotation becomes the one at the drag's start followed by
    /// the turn from the start point to (x, y).
    void Drag(int x, int y);
    /// Ends the drag; the rotation stays where the drag left it.
    void EndDrag();
    /// The current rotation as a matrix; valid until the next call.
    const D3DXMATRIX* RotationMatrix();

private:
    D3DXMATRIX rotation;      ///< last result of `RotationMatrix`
    int width;                ///< screen width in pixels
    int height;               ///< screen height in pixels
    float ballRadius;         ///< radius as a fraction of half the width
    D3DXQUATERNION down;      ///< rotation at the start of the current drag
    D3DXQUATERNION now;       ///< current rotation
    bool dragging;            ///< a drag is in progress
    D3DXVECTOR3 downPoint;    ///< ball point of the drag's start
    D3DXVECTOR3 currentPoint; ///< ball point of the last move
};
