#pragma once
// A skinned mesh skinned on the processor: every Render carries each vertex's bind-pose position
// through its bones into its own output array and draws that array from memory. Normals keep their
// bind-pose directions.
#include "animation/LitVertex.h"
#include "animation/SkinnedMeshNode.h"

#include <cstdint>
#include <vector>

class SoftSkinnedMeshNode : public SkinnedMeshNode {
public:
    /// The bind-pose positions, four weights (the fourth one minus the sum of the three stored)
    /// and four bone numbers per vertex; the output array with the normals and texture
    /// coordinates; the indices in memory. No buffer is created.
    SoftSkinnedMeshNode(Direct3DDevice* device, const ModelObject& object);

    /// Also sizes the per-bone matrices Render fills, so that Render allocates nothing.
    void SetPalette(const std::vector<D3DXMATRIX>* palette) override;

    /// Skins every vertex: position := sum over its influences of TransformCoord(position,
    /// world × palette[b]) × w (influences of weight 0 are skipped); then draws the output from
    /// memory. The device's world transform (the model world) places the result. Returns 1.
    int Render(const D3DXMATRIX& modelWorld) override;

    /// The vertices of the last Render.
    const std::vector<LitVertex>& Output() const { return output; }

private:
    /// One vertex as the skinning reads it.
    struct SourceVertex {
        D3DXVECTOR3 position;
        float weight[4];      ///< the fourth is one minus the sum of the others
        std::int32_t bone[4]; ///< palette positions
    };

    std::vector<SourceVertex> source;
    std::vector<LitVertex> output;
    std::vector<D3DXMATRIX> boneMatrices; ///< world × palette[b] of the current Render, per bone
};
