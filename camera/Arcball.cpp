#include "camera/Arcball.h"

#include "platform/window/Window.h"

#include <cmath>

namespace {

/// The quaternion (a x b, a . b): for unit vectors, the turn by twice their angle about a x b.
D3DXQUATERNION QuatBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &a, &b);
    return D3DXQUATERNION(axis.x, axis.y, axis.z, D3DXVec3Dot(&a, &b));
}

/// Point of the unit ball under client pixel x of a screen `width` pixels wide whose ball spans
/// `ballRadius` x half the width; the vertical position plays no part.
D3DXVECTOR3 PointOnBall(int x, int width, float ballRadius) {
    const float halfBall = width * ballRadius / 2.0f;
    if (!(halfBall > 0.0f)) {
        // No screen size yet: every point is the ball's centre, so drags turn nothing.
        return D3DXVECTOR3(0, 0, 1);
    }
    float px = -(x - width / 2) / halfBall;
    float pz = 0.0f;
    if (px * px > 1.0f) {
        px = px > 0.0f ? 1.0f : -1.0f;
    } else {
        pz = std::sqrt(1.0f - px * px);
    }
    return D3DXVECTOR3(px, 0.0f, pz);
}

} // namespace

Arcball::Arcball() : width(0), height(0), ballRadius(1.0f), dragging(false) {
    ResetBall();
    RECT client;
    GetClientRect(GetForegroundWindow(), &client);
    SetScreenSize(client.right - client.left, client.bottom - client.top, 0.9f);
}

void Arcball::ResetBall() {
    D3DXQuaternionIdentity(&down);
    D3DXQuaternionIdentity(&now);
    D3DXMatrixIdentity(&rotation);
    dragging = false;
    ballRadius = 1.0f;
}

void Arcball::SetScreenSize(int w, int h, float radius) {
    width = w;
    height = h;
    ballRadius = radius;
}

void Arcball::BeginDrag(int x, int y) {
    dragging = true;
    downPoint = PointOnBall(x, width, ballRadius);
}

void Arcball::Drag(int x, int y) {
    if (!dragging) {
        return;
    }
    currentPoint = PointOnBall(x, width, ballRadius);
    const D3DXQUATERNION turn = QuatBetween(downPoint, currentPoint);
    D3DXQuaternionMultiply(&now, &down, &turn);
}

void Arcball::EndDrag() {
    dragging = false;
    down = now;
}

const D3DXMATRIX* Arcball::RotationMatrix() {
    return D3DXMatrixRotationQuaternion(&rotation, &now);
}
