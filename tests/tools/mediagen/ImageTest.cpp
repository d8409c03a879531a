#include "tools/mediagen/Image.h"

#include <cmath>

#include <stb/stb_image.h>

#include <gtest/gtest.h>

namespace {

/// A 3 by 2 picture: distinct colours, one half-transparent pixel (3 wide exercises BMP padding).
Image Sample() {
    Image image(3, 2);
    image.At(0, 0) = {1, 0, 0, 1};
    image.At(1, 0) = {0, 1, 0, 1};
    image.At(2, 0) = {0, 0, 1, 0.5f};
    image.At(0, 1) = {1, 1, 1, 1};
    image.At(1, 1) = {0, 0, 0, 0};
    image.At(2, 1) = {0.5f, 0.5f, 0.5f, 1};
    return image;
}

struct Decoded {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    explicit Decoded(const std::vector<uint8_t>& file) {
        pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
    }
    ~Decoded() { stbi_image_free(pixels); }
    const stbi_uc* At(int x, int y) const { return pixels + (y * w + x) * 4; }
};

TEST(ImageTest, TgaKeepsColoursAlphaAndRowOrder) {
    const std::vector<uint8_t> tga = Sample().EncodeTga();
    EXPECT_EQ(tga[2], 2);     // uncompressed true colour
    EXPECT_EQ(tga[16], 32);   // bits per pixel
    EXPECT_EQ(tga[17], 0x28); // 8 alpha bits, top row first
    const Decoded d(tga);
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.w, 3);
    ASSERT_EQ(d.h, 2);
    EXPECT_EQ(d.channels, 4);
    EXPECT_EQ(d.At(0, 0)[0], 255);
    EXPECT_EQ(d.At(1, 0)[1], 255);
    EXPECT_EQ(d.At(2, 0)[2], 255);
    EXPECT_EQ(d.At(2, 0)[3], 128);
    EXPECT_EQ(d.At(1, 1)[3], 0);
    EXPECT_EQ(d.At(2, 1)[0], 128);
}

TEST(ImageTest, BmpIsTwentyFourBitWithPaddedRowsBottomFirst) {
    const std::vector<uint8_t> bmp = Sample().EncodeBmp();
    EXPECT_EQ(bmp[28], 24);              // bits per pixel
    EXPECT_EQ(bmp.size(), 54u + 2 * 12); // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp[54 + 2], 255);         // first stored row is the bottom one: white, red byte
    const Decoded d(bmp);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.channels, 3);
    EXPECT_EQ(d.At(0, 0)[0], 255);
    EXPECT_EQ(d.At(0, 0)[1], 0);
    EXPECT_EQ(d.At(0, 1)[1], 255);
}

TEST(ImageTest, BlendingComposesOverAndShapesCoverTheirInside) {
    Image image(8, 8, {0, 0, 1, 1});
    image.Blend(0, 0, {1, 0, 0, 0.5f}, 1.0f);
    EXPECT_NEAR(image.At(0, 0).r, 0.5f, 1e-6);
    EXPECT_NEAR(image.At(0, 0).b, 0.5f, 1e-6);
    EXPECT_NEAR(image.At(0, 0).a, 1.0f, 1e-6);
    image.Blend(-1, 3, {1, 1, 1, 1}, 1.0f); // outside: ignored
    image.FillShape(0, 0, 8, 8, [](float x, float y) { return std::hypot(x - 4, y - 4) - 2.5f; },
                    {0, 1, 0, 1});
    EXPECT_NEAR(image.At(4, 4).g, 1.0f, 1e-6);
    EXPECT_NEAR(image.At(7, 7).g, 0.0f, 1e-6);
}

TEST(ImageTest, DilatedMaskGrowsByItsRadius) {
    Mask dot;
    dot.width = dot.height = 1;
    dot.values = {1.0f};
    const Mask grown = dot.Dilated(2.0f);
    ASSERT_EQ(grown.width, 7);
    EXPECT_FLOAT_EQ(grown.At(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(grown.At(4, 3), 1.0f); // one pixel away: inside the radius
    EXPECT_FLOAT_EQ(grown.At(5, 3), 0.5f); // two pixels away: on its edge
    EXPECT_FLOAT_EQ(grown.At(0, 0), 0.0f); // a corner of the margin: outside
}

} // namespace
