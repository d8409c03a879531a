/*
 * Keeps a look-at camera consistent by routing every change through LookAt, which stores eye,
 * target and up and derives forward, right and the view matrix from them. Pitch, Yaw and
 * MoveForward only compute a new eye and target.
 */
#include "viewer/FreeCamera.h"

FreeCamera::FreeCamera() {
    LookAt(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 1, 0));
}

const D3DXMATRIX& FreeCamera::LookAt(const D3DXVECTOR3& newEye, const D3DXVECTOR3& newTarget,
                                     const D3DXVECTOR3& newUp) {
    eye = newEye;
    target = newTarget;
    up = newUp;
    const D3DXVECTOR3 sight = target - eye;
    D3DXVec3Normalize(&forward, &sight);
    D3DXVec3Cross(&right, &up, &forward);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    return view;
}

void FreeCamera::Pitch(float angle) {
    Turn(right, angle);
}

void FreeCamera::Yaw(float angle) {
    Turn(up, angle);
}

void FreeCamera::MoveForward(float distance) {
    D3DXVECTOR3 step;
    D3DXVec3Normalize(&step, &forward);
    step *= distance;
    LookAt(eye + step, target + step, up);
}

void FreeCamera::Turn(const D3DXVECTOR3& axis, float angle) {
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, angle);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &forward, &rotation);
    // The new target is one unit from the eye along the turned direction, because forward comes
    // out of LookAt normalized.
    LookAt(eye, turned + eye, up);
}
