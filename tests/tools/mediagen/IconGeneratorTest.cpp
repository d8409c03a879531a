/*
 * Checks the generated application icons by decoding each theme file with stb_image. Each decoded
 * icon is measured for its share of strongly red and strongly blue opaque pixels, and for whether
 * its four corner pixels are fully transparent. One test checks every size's path and coverage.
 * The other checks that the size list holds the sizes desktops commonly ask for.
 */
#include "tools/mediagen/IconGenerator.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

/// Share of the pixels that are opaque and mostly red (r) or mostly blue (b).
struct Coverage {
    double red = 0, blue = 0;
    bool cornersClear = true;
};

Coverage Measure(const std::vector<uint8_t>& png, int size) {
    int w = 0, h = 0, channels = 0;
    // Asking stb_image for 4 channels yields RGBA for every pixel whatever the file stores. The
    // unique_ptr frees the buffer with stbi_image_free even when an expectation fails.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4),
        stbi_image_free);
    EXPECT_NE(pixels, nullptr);
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    Coverage c;
    // On a failed decode or a wrong size, the coverage stays zero, so the caller's red check fails
    // too. cornersClear stays true here.
    if (!pixels || w != size || h != size)
        return c;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = pixels.get() + 4 * (y * w + x);
            // Red needs alpha above 200 and red more than twice both green and blue; for example
            // (200, 90, 50, 255) counts. Blue only needs blue over twice red, since green is not
            // checked. Each pixel adds 1/(w*h), so a result of 0.1 means a tenth of the pixels.
            if (p[3] > 200 && p[0] > 2 * p[2] && p[0] > 2 * p[1])
                c.red += 1.0 / (w * h);
            if (p[3] > 200 && p[2] > 2 * p[0])
                c.blue += 1.0 / (w * h);
            // Only the four corner pixels are tested for transparency, not the whole border.
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (corner && p[3] != 0)
                c.cornersClear = false;
        }
    }
    return c;
}

TEST(IconGeneratorTest, EverySizeShowsTheStonesOnATransparentSquare) {
    // The checks below rely on file i having size Sizes()[i], which the path check confirms.
    const std::vector<MediaFile> files = IconGenerator::ThemeFiles("org.example.Game");
    ASSERT_EQ(files.size(), IconGenerator::Sizes().size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int size = IconGenerator::Sizes()[i];
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(files[i].path, folder + "/apps/org.example.Game.png");
        const Coverage c = Measure(files[i].bytes, size);
        EXPECT_TRUE(c.cornersClear) << size;
        EXPECT_GT(c.red, 0.1) << size << ": the RED stone fills a good part";
        // The blue check is skipped below 32 pixels.
        if (size >= 32) {
            EXPECT_GT(c.blue, 0.03) << size << ": the BLUE stone shows behind it";
        }
    }
}

TEST(IconGeneratorTest, TheThemeHoldsTheSizesDesktopsAskFor) {
    const std::vector<int>& sizes = IconGenerator::Sizes();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
    }
}

} // namespace
