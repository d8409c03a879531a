#include "font/PaintCenteredText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PaintCenteredTextTest, LoadingTextIsBlackOnWhiteInTheMiddle) {
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(PaintCenteredText("Loading... Please wait", 700, 575, &pixels));
    ASSERT_EQ(pixels.size(), 700u * 575u);
    int left = 700, right = -1, top = 575, bottom = -1, black = 0;
    for (int y = 0; y < 575; ++y) {
        for (int x = 0; x < 700; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * 700 + std::size_t(x)];
            const std::uint32_t level = p & 0xFF;
            ASSERT_EQ(p, 0xFF000000u | level << 16 | level << 8 | level)
                << "opaque grey at " << x << "," << y;
            if (level < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                black += level == 0;
            }
        }
    }
    EXPECT_GT(black, 100);
    EXPECT_NEAR((left + right) / 2.0, 350, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 287, 4);
    EXPECT_GT(right - left, 100);
    EXPECT_LE(bottom - top, 16);
}

TEST(PaintCenteredTextTest, SmallAndEmptyAreasAndNoTextPaintWithoutFault) {
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(PaintCenteredText("Loading... Please wait", 20, 5, &pixels));
    EXPECT_EQ(pixels.size(), 100u);
    EXPECT_TRUE(PaintCenteredText("text", 0, 0, &pixels));
    EXPECT_TRUE(pixels.empty());
    EXPECT_TRUE(PaintCenteredText("text", -4, 30, &pixels));
    EXPECT_TRUE(pixels.empty());
    EXPECT_TRUE(PaintCenteredText(nullptr, 8, 8, &pixels));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 64);
}

} // namespace
