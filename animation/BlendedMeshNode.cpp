/*
 * Draws a skinned mesh whose vertices carry bone weights: the constructor copies the merged vertex
 * records into buffers, and Render loads one world matrix per used bone and draws with indexed
 * three-weight blending. Render draws nothing, yet still returns 1, while the buffers or palette
 * are missing.
 */
#include "animation/BlendedMeshNode.h"

#include "platform/gfx/Direct3DDevice.h"

#include <cstring>

BlendedMeshNode::BlendedMeshNode(Direct3DDevice* owner, const ModelObject& object)
    : SkinnedMeshNode(owner, object) {
    fvf = SkinVertexFVF;
    if (!drawable) {
        return;
    }
    std::vector<std::uint8_t> bytes(std::size_t(vertexCount) * sizeof(SkinVertex));
    std::memcpy(bytes.data(), object.m_mergedvertex.data(), bytes.size());
    CreateBuffers(std::move(bytes));
}

int BlendedMeshNode::Render(const D3DXMATRIX& modelWorld) {
    if (!HasBuffers() || palette == nullptr) {
        return 1;
    }
    for (const std::int32_t b : usedBones) {
        D3DXMATRIX m;
        // Row-vector order: node world, then the bone's palette matrix, then modelWorld.
        D3DXMatrixMultiply(&m, &world, &(*palette)[b]);
        D3DXMatrixMultiply(&m, &m, &modelWorld);
        device->SetTransform(D3DTS_WORLDMATRIX(b), &m);
    }
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    DrawBuffers(sizeof(SkinVertex));
    // Blending is switched back off so that later unskinned draws are not blended.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    return 1;
}
