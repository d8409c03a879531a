/*
 * Skins a mesh on the processor. Construction splits each merged vertex into a source record
 * (position, four weights, four bone numbers) and an output vertex holding its normal and texture
 * coordinates. SetPalette sizes the per-bone matrices before Render uses them. Each Render then
 * rewrites only the output positions and draws the output from memory.
 */
#include "animation/SoftSkinnedMeshNode.h"

#include "platform/gfx/Direct3DDevice.h"

SoftSkinnedMeshNode::SoftSkinnedMeshNode(Direct3DDevice* owner, const ModelObject& object)
    : SkinnedMeshNode(owner, object) {
    fvf = LitVertexFVF;
    source.resize(vertexCount);
    output.resize(vertexCount);
    for (UINT i = 0; i < vertexCount; ++i) {
        const SkinVertex& in = object.m_mergedvertex[i];
        SourceVertex& s = source[i];
        s.position = in.position;
        s.weight[0] = in.blend[0];
        s.weight[1] = in.blend[1];
        s.weight[2] = in.blend[2];
        // Stored weights 0.5, 0.3 and 0 give a fourth weight of 0.2, so the four weights always
        // sum to one.
        s.weight[3] = 1.0f - (in.blend[0] + in.blend[1] + in.blend[2]);
        for (int j = 0; j < 4; ++j) {
            s.bone[j] = static_cast<std::int32_t>((in.indices >> (8 * j)) & 0xFF);
        }
        output[i] = LitVertex{D3DXVECTOR3(), in.normal, in.tu, in.tv};
    }
}

void SoftSkinnedMeshNode::SetPalette(const std::vector<D3DXMATRIX>* bones) {
    SkinnedMeshNode::SetPalette(bones);
    boneMatrices.resize(bones != nullptr ? bones->size() : 0);
}

int SoftSkinnedMeshNode::Render(const D3DXMATRIX& modelWorld) {
    if (!drawable || palette == nullptr) {
        return 1;
    }
    for (const std::int32_t b : usedBones) {
        // Only bones listed in usedBones are computed. boneMatrices has the palette's size, so
        // every bone number in the vertices must be below it.
        D3DXMatrixMultiply(&boneMatrices[b], &world, &(*palette)[b]);
    }
    for (UINT i = 0; i < vertexCount; ++i) {
        const SourceVertex& s = source[i];
        D3DXVECTOR3 sum(0, 0, 0);
        for (int j = 0; j < 4; ++j) {
            if (s.weight[j] != 0.0f) {
                D3DXVECTOR3 p;
                D3DXVec3TransformCoord(&p, &s.position, &boneMatrices[s.bone[j]]);
                sum += p * s.weight[j];
            }
        }
        output[i].position = sum;
    }
    device->SetFVF(fvf);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, faceCount, indexData.data(),
                                   indexFormat, output.data(), sizeof(LitVertex));
    return 1;
}
