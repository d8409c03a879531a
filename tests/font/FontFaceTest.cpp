/*
 * Tests for FontFace covering several behaviours: opening "Arial" resolves to Liberation Sans with
 * fixed cell metrics, and text extents add up per character. Bold widens glyphs and italic slants
 * them. Painting changes exactly the measured cell rectangle and places glyphs on the baseline,
 * clips at every edge, and an unopened face measures zero and draws nothing. FindInk's bounding
 * box is the shared probe for where ink landed.
 */
#include "font/FontFace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// Bounding box of the pixels above a threshold.
struct InkBox {
    // Start values are set so a box with no ink keeps right == -1, which the tests read as
    // "nothing drawn".
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Scans every pixel; callers pass 128 to ignore faint antialiased fringes and keep only solid
// strokes.
InkBox FindInk(const CoverageImage& image, int threshold = 0) {
    InkBox box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y) > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

TEST(FontFaceTest, OpensArialAsLiberationSansWithWindowsCellMetrics) {
    FontFace face;
    ASSERT_EQ(face.Open("Arial", 27, true, false), S_OK);
    EXPECT_TRUE(face.IsOpen());
    EXPECT_EQ(face.FamilyName(), "Liberation Sans");
    // Ascent 1854 and descent 434 units of 2048, at 27 pixels per em.
    EXPECT_EQ(face.Ascent(), 24);
    // Height 30 is ascent 24 (1854*27/2048 ≈ 24.4) plus descent 6 (434*27/2048 ≈ 5.7).
    EXPECT_EQ(face.Height(), 30);
    const SIZE a = face.TextExtent("A", 1);
    const SIZE b = face.TextExtent("B", 1);
    EXPECT_EQ(a.cy, 30);
    EXPECT_GT(a.cx, 15);
    EXPECT_EQ(face.TextExtent("AB", 2).cx, a.cx + b.cx);
    // The length argument governs, so a count of 0 measures nothing even though the string has
    // three characters.
    EXPECT_EQ(face.TextExtent("ABC", 0).cx, 0);
}

TEST(FontFaceTest, WeightAndSlantChangeTheGlyphs) {
    FontFace regular, bold, italic;
    ASSERT_EQ(regular.Open("Arial", 27, false, false), S_OK);
    ASSERT_EQ(bold.Open("Arial", 27, true, false), S_OK);
    ASSERT_EQ(italic.Open("Arial", 27, false, true), S_OK);
    EXPECT_GT(bold.TextExtent("Hello", 5).cx, regular.TextExtent("Hello", 5).cx);
    CoverageImage upright{60, 40}, slanted{60, 40};
    regular.PaintText(&upright, 10, 5, "l", 1);
    italic.PaintText(&slanted, 10, 5, "l", 1);
    const InkBox u = FindInk(upright, 128), s = FindInk(slanted, 128);
    EXPECT_LE(u.right - u.left, 4);
    // The upright stem spans at most 4 columns, so an italic span wider by more than 3 shows the
    // slant.
    EXPECT_GT(s.right - s.left, u.right - u.left + 3);
}

TEST(FontFaceTest, PaintClearsTheCellsAndDrawsCoverageFromTheBaseline) {
    FontFace face;
    ASSERT_EQ(face.Open("Arial", 27, true, false), S_OK);
    CoverageImage image{100, 50};
    // Prefilling with 77 makes it possible to tell pixels the paint touched from those it left
    // alone.
    std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t(77));
    const SIZE extent = face.TextExtent("I_", 2);
    face.PaintText(&image, 10, 5, "I_", 2);
    const int right = 10 + extent.cx, bottom = 5 + extent.cy;
    int solid = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x >= 10 && x < right && y >= 5 && y < bottom;
            if (!inside) {
                ASSERT_EQ(image.At(x, y), 77) << x << "," << y;
            } else {
                // Every pixel in the cell must change, so the background is cleared even where no
                // glyph ink falls.
                ASSERT_NE(image.At(x, y), 77) << x << "," << y;
                solid += image.At(x, y) == 255;
            }
        }
    }
    EXPECT_GT(solid, 50);
    // The I stands on the baseline; the underscore hangs below it.
    const int baseline = 5 + face.Ascent();
    CoverageImage letter{100, 50};
    face.PaintText(&letter, 10, 5, "I", 1);
    const InkBox i = FindInk(letter, 128);
    EXPECT_EQ(i.bottom, baseline - 1);
    EXPECT_NEAR(i.top, baseline - 19, 1); // cap height 1409 of 2048 units
}

TEST(FontFaceTest, PaintingClipsAtEveryEdge) {
    FontFace face;
    ASSERT_EQ(face.Open("Arial", 40, true, true), S_OK);
    CoverageImage image{30, 20};
    // These origins push the text past each edge, partly or entirely, to exercise the clipping.
    for (const auto& [x, y] : {std::pair{-20, -20}, {20, -25}, {-25, 10}, {25, 15}, {-500, 0}, {0, 500}}) {
        face.PaintText(&image, x, y, "Wjg", 3);
    }
    EXPECT_GT(FindInk(image).right, 0);
    CoverageImage empty;
    // Painting into a zero-sized image must simply do nothing.
    face.PaintText(&empty, 0, 0, "W", 1);
}

TEST(FontFaceTest, UnopenedFaceMeasuresAndPaintsNothing) {
    FontFace face;
    EXPECT_FALSE(face.IsOpen());
    const SIZE extent = face.TextExtent("abc", 3);
    EXPECT_EQ(extent.cx, 0);
    EXPECT_EQ(extent.cy, 0);
    CoverageImage image{10, 10};
    face.PaintText(&image, 0, 0, "abc", 3);
    EXPECT_EQ(FindInk(image).right, -1);
}

} // namespace
