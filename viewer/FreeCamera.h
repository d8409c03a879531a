#pragma once
// A small look-at camera that turns about its own axes and moves along its line of sight.
#include "platform/math/D3DXMath.h"

class FreeCamera {
public:
    /// Eye at the origin looking at (0, 0, -1) with up (0, 1, 0).
    FreeCamera();

    /// Stores the three vectors and recomputes forward = normalize(target - eye), right = up ×
    /// forward (not normalized) and the left-handed view matrix; returns the view matrix.
    const D3DXMATRIX& LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
    /// Turns the line of sight about the right axis by angle radians (the eye stays).
    void Pitch(float angle);
    /// Turns the line of sight about the up vector by angle radians (the eye stays).
    void Yaw(float angle);
    /// Moves eye and target together along the line of sight by distance units.
    void MoveForward(float distance);

    const D3DXMATRIX& View() const { return view; }
    const D3DXVECTOR3& Eye() const { return eye; }
    const D3DXVECTOR3& Target() const { return target; }
    const D3DXVECTOR3& Forward() const { return forward; }
    const D3DXVECTOR3& Right() const { return right; }

private:
    /// Looks from the eye along forward turned about axis by angle.
    void Turn(const D3DXVECTOR3& axis, float angle);

    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    D3DXVECTOR3 up;
    D3DXVECTOR3 forward;
    D3DXVECTOR3 right;
    D3DXMATRIX view;
};
