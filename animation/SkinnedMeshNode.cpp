/*
 * Finds which bones a skinned mesh uses by marking each of the four bytes of every vertex's packed
 * bone numbers in a 256-bit set. It then lists the set bits in ascending order.
 */
#include "animation/SkinnedMeshNode.h"

#include <bitset>

SkinnedMeshNode::SkinnedMeshNode(Direct3DDevice* owner, const ModelObject& object) : MeshNode(owner, object) {
    std::bitset<256> used;
    for (const SkinVertex& vertex : object.m_mergedvertex) {
        for (int j = 0; j < 4; ++j) {
            used.set((vertex.indices >> (8 * j)) & 0xFF);
        }
    }
    for (std::int32_t b = 0; b < 256; ++b) {
        if (used.test(b)) {
            usedBones.push_back(b);
        }
    }
}

void SkinnedMeshNode::SetPalette(const std::vector<D3DXMATRIX>* bones) {
    palette = bones;
}
