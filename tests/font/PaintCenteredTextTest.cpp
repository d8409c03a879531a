/*
 * Tests PaintCenteredText, which draws a string into a CenteredText. This is an ARGB box covering
 * only the text, placed at x and y inside an area of the given size. Compose lays that box over a
 * white area and clips it, as the window would. The tests can then judge the result in area
 * coordinates: colour, centring, height, and the box's white margin. Tiny, empty, negative-sized
 * areas and null text must all return true and paint without reaching outside the box.
 */
#include "font/PaintCenteredText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// The area as the window shows it: white, with the painted box laid over it and clipped.
std::vector<std::uint32_t> Compose(const CenteredText& box, int width, int height) {
    // Negative sizes count as zero, so the area is then empty.
    std::vector<std::uint32_t> area(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)),
                                    0xFFFFFFFFu);
    // Only the overlap of box and area is copied. For example, a box at x = -5 that is 30 wide, in
    // a 20-wide area, fills columns 0 to 19 from box columns 5 to 24.
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, width); ++x)
            area[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                box.argb[std::size_t(y - box.y) * std::size_t(box.width) + std::size_t(x - box.x)];
    return area;
}

TEST(PaintCenteredTextTest, LoadingTextIsBlackOnWhiteInTheMiddle) {
    CenteredText box;
    ASSERT_TRUE(PaintCenteredText("Loading... Please wait", 700, 575, &box));
    ASSERT_EQ(box.argb.size(), std::size_t(box.width) * std::size_t(box.height));
    EXPECT_LT(box.width * box.height, 700 * 575 / 20) << "only the text's box is painted";
    const std::vector<std::uint32_t> pixels = Compose(box, 700, 575);
    int left = 700, right = -1, top = 575, bottom = -1, black = 0;
    for (int y = 0; y < 575; ++y) {
        for (int x = 0; x < 700; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * 700 + std::size_t(x)];
            const std::uint32_t level = p & 0xFF;
            // Every pixel must be opaque grey with equal red, green and blue, so edge smoothing
            // only mixes black and white.
            ASSERT_EQ(p, 0xFF000000u | level << 16 | level << 8 | level)
                << "opaque grey at " << x << "," << y;
            // Levels below 128 count as ink for the bounding rectangle; only pure 0 counts as
            // black.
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
    // Half of 700 is 350, and half of 575 is 287.5; the tolerances allow for glyph shapes.
    EXPECT_NEAR((left + right) / 2.0, 350, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 287, 4);
    EXPECT_GT(right - left, 100);
    // At most 16 pixels tall, so the text is one line.
    EXPECT_LE(bottom - top, 16);
    // The box's margin is white: nothing the text inks was cut off.
    for (int x = 0; x < box.width; ++x) {
        EXPECT_EQ(box.argb[std::size_t(x)], 0xFFFFFFFFu);
        EXPECT_EQ(box.argb[std::size_t(box.height - 1) * std::size_t(box.width) + std::size_t(x)],
                  0xFFFFFFFFu);
    }
}

TEST(PaintCenteredTextTest, SmallAndEmptyAreasAndNoTextPaintWithoutFault) {
    CenteredText box;
    EXPECT_TRUE(PaintCenteredText("Loading... Please wait", 20, 5, &box));
    // When the text is wider than the area, centring gives the box a negative x, and Compose clips
    // it.
    EXPECT_LT(box.x, 0) << "a box wider than the area reaches past its edges";
    EXPECT_EQ(Compose(box, 20, 5).size(), 100u);
    EXPECT_TRUE(PaintCenteredText("text", 0, 0, &box));
    EXPECT_TRUE(Compose(box, 0, 0).empty());
    EXPECT_TRUE(PaintCenteredText("text", -4, 30, &box));
    // Null text must leave all 64 pixels of the 8x8 area white.
    EXPECT_TRUE(PaintCenteredText(nullptr, 8, 8, &box));
    const std::vector<std::uint32_t> blank = Compose(box, 8, 8);
    EXPECT_EQ(std::count(blank.begin(), blank.end(), 0xFFFFFFFFu), 64);
}

} // namespace
