// Aiming, power gauge and shot of GameApp: polled keys, stone selection, the gauge and the flick.
#include "game/GameApp.h"

#include "physics/NxActor.h"

namespace {

/// Gauge added per charging frame.
constexpr float kGaugeStep = 0.005f;
/// The gauge is set back to this before each step once above it.
constexpr float kGaugeCap = 0.6f;
/// The shot's velocity change per unit of gauge and of eye-to-stone distance.
constexpr float kShotScale = 3.0f;

} // namespace

void GameApp::ReadKeys() {
    for (int i = 0; i < kStonesPerSide; ++i)
        keys.stoneKeys[i] = active && (GetAsyncKeyState('1' + i) & KEY_HELD) != 0;
}

void GameApp::SelectStone() {
    for (int i = 0; i < kStonesPerSide; ++i)
        if (keys.stoneKeys[i]) {
            selectedStone = i;
            return;
        }
}

void GameApp::ChargeGauge() {
    if (gauge > kGaugeCap)
        gauge = kGaugeCap;
    gauge += kGaugeStep;
}

void GameApp::FireShot() {
    charging = false;
    sound.PlayEffect("sound1");
    viewer.playing = true;
    const MeshBody& stone = SideToPlay()[selectedStone];
    if (stone.actor) {
        const NxVec3 position(stone.world._41, stone.world._42, stone.world._43);
        const D3DXVECTOR3 eye = camera.Eye();
        const NxVec3 impulse = (position - NxVec3(eye.x, eye.y, eye.z)) * (gauge * kShotScale);
        stone.actor->addForceAtPos(impulse, position, NX_VELOCITY_CHANGE);
    }
    SwitchTurn();
}
