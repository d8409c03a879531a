#pragma once
// The base of the meshes whose vertices follow bones: each vertex names up to four bones (positions
// in the manager's bone list, which index its palette of skin matrices) and three weights; the
// fourth weight is one minus their sum.
#include "animation/MeshNode.h"

#include <cstdint>
#include <vector>

class SkinnedMeshNode : public MeshNode {
public:
    /// Collects the bone numbers the object's merged vertices use.
    SkinnedMeshNode(Direct3DDevice* device, const ModelObject& object);

    /// Points the node at the manager's palette (one skin matrix per bone); not owned, must
    /// outlive the node and keep its size. Called by the manager right after construction.
    virtual void SetPalette(const std::vector<D3DXMATRIX>* palette);

    /// Every bone number that occurs in the vertices (all four slots), ascending, each once.
    const std::vector<std::int32_t>& UsedBones() const { return usedBones; }

protected:
    std::vector<std::int32_t> usedBones;
    const std::vector<D3DXMATRIX>* palette = nullptr; ///< not owned; null until SetPalette
};
