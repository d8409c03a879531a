/*
 * Tests FvfLayout::Decode, which turns a fixed-function vertex format code into component offsets,
 * texture set sizes, blend counts and a stride. Absent components get offset -1. A code without a
 * position, or with more texture sets than allowed, comes out invalid.
 */
#include "platform/gfx/FvfLayout.h"

#include <gtest/gtest.h>

TEST(FvfLayoutTest, LayoutsOfTheFormatsInUse) {
    struct Case {
        DWORD fvf;
        UINT stride;
        bool pretransformed;
        UINT weights;
        int indices, normal, diffuse, tex0;
    };
    // Offsets follow the FVF order: position, weights, indices, normal, diffuse, specular, texture
    // sets. For 0x144 the 16-byte XYZRHW is followed by diffuse at 16 and a two-float set at 20, a
    // stride of 28.
    const Case cases[] = {
        {0x144, 28, true, 0, -1, -1, 16, 20},   // XYZRHW | DIFFUSE | TEX1: HUD and glyph quads
        {0x112, 32, false, 0, -1, 12, -1, 24},  // XYZ | NORMAL | TEX1: meshes
        {0x42, 16, false, 0, -1, -1, 12, -1},   // XYZ | DIFFUSE: bounding boxes
        {0x111C, 48, false, 3, 24, 28, -1, 40}, // XYZB4 | LASTBETA_UBYTE4 | NORMAL | TEX1: skinned
        {D3DFVF_XYZB2, 20, false, 2, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const FvfLayout layout = FvfLayout::Decode(c.fvf);
        ASSERT_TRUE(layout.valid) << std::hex << c.fvf;
        EXPECT_EQ(layout.stride, c.stride) << std::hex << c.fvf;
        EXPECT_EQ(layout.pretransformed, c.pretransformed);
        EXPECT_EQ(layout.blendWeights, c.weights);
        EXPECT_EQ(layout.blendIndices, c.indices);
        EXPECT_EQ(layout.normal, c.normal);
        EXPECT_EQ(layout.diffuse, c.diffuse);
        // A case with tex0 = -1 expects no texture sets, otherwise exactly one set of two floats.
        EXPECT_EQ(c.tex0 < 0 ? 0u : 1u, layout.texCount);
        if (c.tex0 >= 0) {
            EXPECT_EQ(layout.texOffset[0], c.tex0);
            EXPECT_EQ(layout.texSize[0], 2u);
        }
    }
}

TEST(FvfLayoutTest, TextureCoordinateSizesAndSpecular) {
    const FvfLayout layout = FvfLayout::Decode(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 |
                                               D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1));
    ASSERT_TRUE(layout.valid);
    // A 12-byte position, diffuse at 12, specular at 16, a one-float set at 20 and a four-float
    // set at 24 give 24 + 16 = 40 bytes.
    EXPECT_EQ(layout.specular, 16);
    EXPECT_EQ(layout.texSize[0], 1u);
    EXPECT_EQ(layout.texOffset[0], 20);
    EXPECT_EQ(layout.texSize[1], 4u);
    EXPECT_EQ(layout.texOffset[1], 24);
    EXPECT_EQ(layout.stride, 40u);
}

TEST(FvfLayoutTest, CodesWithoutPositionAreInvalid) {
    EXPECT_FALSE(FvfLayout::Decode(0).valid);
    EXPECT_FALSE(FvfLayout::Decode(D3DFVF_NORMAL | D3DFVF_TEX1).valid);
    // A texture count of 9 is past the eight sets an FVF code allows.
    EXPECT_FALSE(FvfLayout::Decode(D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT)).valid);
}
