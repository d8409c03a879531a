/*
 * Checks that VertexBlender mixes each vertex's position and normal through weighted world
 * matrices, first with byte indices picking the matrices and then with the matrices taken in order
 * from the start.
 */
#include "platform/gfx/VertexBlender.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

/// The skinned vertex layout: position, three weights, four byte indices, normal, uv.
struct SkinVertex {
    float x, y, z;
    float w[3];
    std::uint32_t indices;
    float nx, ny, nz;
    float u, v;
};
// 48 bytes is the sum of the fields with no padding, so the array's stride matches the vertex
// layout.
static_assert(sizeof(SkinVertex) == 48);

} // namespace

TEST(VertexBlenderTest, IndexedWeightsMixTheNamedMatrices) {
    D3DMATRIX world[256];
    D3DXMatrixTranslation(&world[2], 10, 0, 0);
    D3DXMatrixTranslation(&world[5], 0, 20, 0);
    D3DXMatrixRotationY(&world[7], 3.14159265f / 2);
    const SkinVertex vertices[2] = {
        {1, 2, 3, {0.25f, 0.75f, 0}, 0x00000502u, 0, 0, 1, 0, 0}, // 0.25 × bone 2 + 0.75 × bone 5
        {1, 0, 0, {1, 0, 0}, 0x00000007u, 1, 0, 0, 0, 0},         // bone 7 alone
    };
    std::vector<float> positions, normals;
    const FvfLayout layout = FvfLayout::Decode(0x111C);
    // Index bytes are read lowest first, so 0x0502 names bones 2 then 5. The first vertex becomes
    // 0.25 × (1 + 10, 2, 3) + 0.75 × (1, 2 + 20, 3) = (3.5, 17, 3), and translations leave its
    // normal (0, 0, 1) unchanged.
    VertexBlender::Blend(reinterpret_cast<const std::uint8_t*>(vertices), 2, layout, D3DVBF_3WEIGHTS, true,
                         world, positions, normals);
    ASSERT_EQ(positions.size(), 6u);
    EXPECT_NEAR(positions[0], 1 + 0.25f * 10, 1e-5);
    EXPECT_NEAR(positions[1], 2 + 0.75f * 20, 1e-5);
    EXPECT_NEAR(positions[2], 3, 1e-5);
    EXPECT_NEAR(normals[2], 1, 1e-5);
    // Rotating (1, 0, 0) by a quarter turn about y gives (0, 0, -1) with row vectors.
    EXPECT_NEAR(positions[3], 0, 1e-5);
    EXPECT_NEAR(positions[5], -1, 1e-5);
    EXPECT_NEAR(normals[5], -1, 1e-5);
}

TEST(VertexBlenderTest, UnindexedBlendUsesTheFirstWorldMatrices) {
    D3DMATRIX world[256];
    D3DXMatrixTranslation(&world[0], 4, 0, 0);
    D3DXMatrixTranslation(&world[1], 0, 8, 0);
    const float vertex[4] = {0, 0, 0, 0.5f}; // XYZB1: one weight
    std::vector<float> positions, normals;
    VertexBlender::Blend(reinterpret_cast<const std::uint8_t*>(vertex), 1, FvfLayout::Decode(D3DFVF_XYZB1),
                         D3DVBF_1WEIGHTS, false, world, positions, normals);
    // The single weight 0.5 goes to world[0] and the remaining 0.5 to world[1]: 0.5 × (4, 0, 0) +
    // 0.5 × (0, 8, 0) = (2, 4, 0). The layout has no normal, so no normals are written.
    EXPECT_NEAR(positions[0], 2, 1e-6);
    EXPECT_NEAR(positions[1], 4, 1e-6);
    EXPECT_TRUE(normals.empty());
}
