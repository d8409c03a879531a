// Turn and match rules of GameApp: the match decides them; the game points the camera at the
// stone it follows and passes Page Down on.
#include "game/GameApp.h"

#include "platform/gfx/Direct3DDevice.h"

void GameApp::FollowSelectedStone() {
    const MeshBody& stone = SideToPlay()[match->SelectedStone()];
    D3DXVECTOR3 lookAt(0, 0, 0);
    if (!match->DeadStone())
        lookAt = D3DXVECTOR3(stone.world._41, stone.world._42, stone.world._43);
    const D3DXVECTOR3 eye(0, 100, 0);
    const D3DXVECTOR3 target(lookAt.x, lookAt.y + 5.0f, lookAt.z);
    camera.SetEyeAndTarget(&eye, &target);
    device->SetTransform(D3DTS_VIEW, camera.ViewMatrix());
}

void GameApp::RestartMatch() {
    match->Restart();
}
