// Turn and match rules of GameApp: who has won, which stone the camera follows, the turn switch
// and the restart.
#include "game/GameApp.h"

#include "physics/NxActor.h"
#include "platform/gfx/Direct3DDevice.h"

namespace {

/// Number of stones of a side that are down.
int CountDown(const MeshBody* stones) {
    int down = 0;
    for (int i = 0; i < kStonesPerSide; ++i)
        if (GameApp::IsDown(stones[i]))
            ++down;
    return down;
}

} // namespace

bool GameApp::IsDown(const MeshBody& stone) {
    return !stone.actor || stone.world._42 <= kDownHeight;
}

void GameApp::CheckWinner() {
    if (CountDown(redStones) == kStonesPerSide)
        winner = Winner::Blue;
    if (CountDown(blueStones) == kStonesPerSide)
        winner = Winner::Red;
}

void GameApp::FollowSelectedStone() {
    const MeshBody& stone = SideToPlay()[selectedStone];
    D3DXVECTOR3 lookAt(0, 0, 0);
    deadStone = IsDown(stone);
    if (!deadStone)
        lookAt = D3DXVECTOR3(stone.world._41, stone.world._42, stone.world._43);
    const D3DXVECTOR3 eye(0, 100, 0);
    const D3DXVECTOR3 target(lookAt.x, lookAt.y + 5.0f, lookAt.z);
    camera.SetEyeAndTarget(&eye, &target);
    device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
}

void GameApp::SwitchTurn() {
    blueTurn = !blueTurn;
    gauge = kGaugeStart;
}

void GameApp::RestartMatch() {
    if (winner == Winner::None)
        return;
    for (int i = 0; i < kStonesPerSide; ++i)
        if (redStones[i].actor)
            redStones[i].actor->setGlobalPosition(RedStart(i));
    for (int i = 0; i < kStonesPerSide; ++i)
        if (blueStones[i].actor)
            blueStones[i].actor->setGlobalPosition(BlueStart(i));
    const NxMat33 upright;
    for (int i = 0; i < kStonesPerSide; ++i) {
        if (redStones[i].actor)
            redStones[i].actor->setGlobalOrientation(upright);
        if (blueStones[i].actor)
            blueStones[i].actor->setGlobalOrientation(upright);
    }
    winner = Winner::None;
}
