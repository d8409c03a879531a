/*
 * Checks that HudQuad::Set builds a four-vertex strip over a screen rectangle with fixed depth and
 * rhw, opaque white colour and a texture width given by its last argument, and that SetDiffuse
 * recolours every vertex.
 */
#include "game/hud/HudQuad.h"

#include <gtest/gtest.h>

TEST(HudQuadTest, StripRunsBottomLeftTopLeftBottomRightTopRight) {
    HudQuad quad;
    quad.Set(10, 20, 110, 84, 0.25f);
    struct Expected {
        float x, y, tu, tv;
    };
    // Set(10, 20, 110, 84, 0.25f) gives x 10 to 110 and y 20 to 84; tu reaches 0.25 at the right
    // edge, and tv runs from 0 at the top to 1 at the bottom.
    const Expected expected[4] = {{10, 84, 0, 1}, {10, 20, 0, 0}, {110, 84, 0.25f, 1}, {110, 20, 0.25f, 0}};
    for (int i = 0; i < 4; ++i) {
        const HudVertex& v = quad.vertices[i];
        EXPECT_EQ(v.x, expected[i].x) << i;
        EXPECT_EQ(v.y, expected[i].y) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.rhw, 1.0f) << i;
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v.tu, expected[i].tu) << i;
        EXPECT_EQ(v.tv, expected[i].tv) << i;
    }
}

TEST(HudQuadTest, DiffuseReachesEveryVertex) {
    HudQuad quad;
    quad.Set(0, 0, 1, 1, 1);
    quad.SetDiffuse(0x80FFFFFF);
    for (const HudVertex& v : quad.vertices)
        EXPECT_EQ(v.diffuse, 0x80FFFFFFu);
}
