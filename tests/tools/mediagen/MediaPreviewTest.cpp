/*
 * Checks that MediaPreview::Pngs makes a PNG for each decodable image and skips everything else.
 * Previews keep the input order and are named by appending ".png". The sound and the three-byte
 * "broken.tga" produce none. The first preview is decoded to confirm its size and alpha are
 * preserved.
 */
#include "tools/mediagen/MediaPreview.h"

#include "tools/mediagen/Image.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

namespace {

TEST(MediaPreviewTest, EveryImageGetsAPngOfItsSizeAndOtherFilesNone) {
    // Alpha 0.5 is expected to come back as 128, so 127.5 must round up on conversion to 8 bits.
    Image picture(5, 3, {0.2f, 0.4f, 0.6f, 0.5f});
    const std::vector<MediaFile> files = {{"int/a.tga", picture.EncodeTga()},
                                          {"b.bmp", picture.EncodeBmp()},
                                          {"sound/c.wav", {'R', 'I', 'F', 'F'}},
                                          {"broken.tga", {1, 2, 3}}};
    const std::vector<MediaFile> previews = MediaPreview::Pngs(files);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].path, "int/a.tga.png");
    EXPECT_EQ(previews[1].path, "b.bmp.png");
    int w = 0, h = 0, channels = 0;
    stbi_uc* p = stbi_load_from_memory(previews[0].bytes.data(), static_cast<int>(previews[0].bytes.size()),
                                       &w, &h, &channels, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(p[3], 128); // alpha kept
    stbi_image_free(p);
}

} // namespace
