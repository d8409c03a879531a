// Aiming, power gauge and shot of GameApp: polled keys and the flick; the match keeps the gauge
// and applies the shot.
#include "game/GameApp.h"

void GameApp::ReadKeys() {
    for (int i = 0; i < kStonesPerSide; ++i)
        keys.stoneKeys[i] = active && (GetAsyncKeyState('1' + i) & KEY_HELD) != 0;
}

std::int32_t GameApp::SelectionKey() const {
    for (int i = 0; i < kStonesPerSide; ++i)
        if (keys.stoneKeys[i])
            return i;
    return -1;
}

void GameApp::FireShot() {
    sound.PlayEffect("sound1");
    viewer.playing = true;
    const D3DXVECTOR3 eye = camera.Eye();
    if (FireMatch(NxVec3(eye.x, eye.y, eye.z)))
        SyncBodyPoses();
}
