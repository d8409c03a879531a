/*
 * Gives each bone a skin matrix, Inverse(bindWorld) × world, recomputed after every update; a bind
 * pose that D3DXMatrixInverse cannot invert is replaced by the identity.
 */
#include "animation/BoneNode.h"

BoneNode::BoneNode(Direct3DDevice* owner, const ModelObject& object) : SceneNode(owner, object) {
    kind = NodeKind::Bone;
    if (D3DXMatrixInverse(&inverseBind, nullptr, &bindWorld) == nullptr) {
        D3DXMatrixIdentity(&inverseBind);
    }
}

const D3DXMATRIX* BoneNode::Update(float frame, const D3DXMATRIX& parentWorld) {
    SceneNode::Update(frame, parentWorld);
    D3DXMatrixMultiply(&skinMatrix, &inverseBind, &world);
    return &skinMatrix;
}

int BoneNode::Render(const D3DXMATRIX& modelWorld) {
    DrawBox(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
    return 1;
}
