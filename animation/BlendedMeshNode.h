#pragma once
// A skinned mesh drawn by the device's indexed vertex blending: the vertices stay in a default-pool
// buffer as parsed (format 0x111C) and one world matrix per used bone moves them each draw.
#include "animation/SkinnedMeshNode.h"

class BlendedMeshNode : public SkinnedMeshNode {
public:
    /// Copies the object's merged vertices unchanged into the vertex buffer and builds the
    /// index buffer.
    BlendedMeshNode(Direct3DDevice* device, const ModelObject& object);

    /// Sets D3DTS_WORLDMATRIX(b) := world × palette[b] × modelWorld for every used bone b, draws
    /// with three blend weights and indexed blending, and turns blending off again. Returns 1.
    int Render(const D3DXMATRIX& modelWorld) override;
};
