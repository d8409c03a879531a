/*
 * Builds a rigid mesh's vertex data by packing the position, normal and texture coordinates of
 * each merged vertex into LitVertex bytes. It hands those bytes to the base to create the buffers,
 * and draws them at the node's world transform.
 */
#include "animation/RigidMeshNode.h"

#include "animation/LitVertex.h"
#include "platform/gfx/Direct3DDevice.h"

#include <cstring>

RigidMeshNode::RigidMeshNode(Direct3DDevice* owner, const ModelObject& object) : MeshNode(owner, object) {
    fvf = LitVertexFVF;
    // When the base has marked the node not drawable, no vertex bytes are built and no buffers are
    // created here.
    if (!drawable) {
        return;
    }
    std::vector<std::uint8_t> bytes(std::size_t(vertexCount) * sizeof(LitVertex));
    for (UINT i = 0; i < vertexCount; ++i) {
        const SkinVertex& in = object.m_mergedvertex[i];
        const LitVertex out{in.position, in.normal, in.tu, in.tv};
        std::memcpy(bytes.data() + std::size_t(i) * sizeof(LitVertex), &out, sizeof(LitVertex));
    }
    CreateBuffers(std::move(bytes));
}

int RigidMeshNode::Render(const D3DXMATRIX& modelWorld) {
    if (HasBuffers()) {
        device->MultiplyTransform(D3DTS_WORLD, &world);
        DrawBuffers(sizeof(LitVertex));
    }
    return 1;
}
