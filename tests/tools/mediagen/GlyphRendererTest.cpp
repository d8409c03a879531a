#include "tools/mediagen/GlyphRenderer.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(GlyphRendererTest, DigitInkIsTrimmedAndScalesWithTheSize) {
    GlyphRenderer glyphs;
    std::string error;
    ASSERT_TRUE(glyphs.Open(error)) << error;
    const Mask small = glyphs.Render("5", 40);
    const Mask large = glyphs.Render("5", 80);
    // A digit of a sans-serif face is about 0.7 em tall and half as wide.
    EXPECT_NEAR(small.height, 29, 3);
    EXPECT_NEAR(large.height, 58, 4);
    EXPECT_GT(small.width, 15);
    EXPECT_LT(small.width, small.height);
    // Trimmed: ink touches every edge of the mask.
    float top = 0, bottom = 0;
    for (int x = 0; x < small.width; ++x) {
        top = std::max(top, small.At(x, 0));
        bottom = std::max(bottom, small.At(x, small.height - 1));
    }
    EXPECT_GT(top, 0.0f);
    EXPECT_GT(bottom, 0.0f);
    EXPECT_GT(glyphs.Render("NICE SHOT!", 40).width, 4 * small.width);
}

TEST(GlyphRendererTest, NothingToDrawGivesAnEmptyMask) {
    GlyphRenderer unopened;
    EXPECT_EQ(unopened.Render("1", 40).width, 0);
    GlyphRenderer glyphs;
    std::string error;
    ASSERT_TRUE(glyphs.Open(error)) << error;
    EXPECT_EQ(glyphs.Render("   ", 40).width, 0);
}

} // namespace
