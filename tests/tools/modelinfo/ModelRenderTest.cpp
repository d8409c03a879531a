/*
 * Runs RunModelRender end to end and checks its two outcomes. A successful run draws the quad
 * model into a PNG, which is decoded with stb_image and checked for size and a large count of
 * near-white pixels. A failed run, on an unreadable model, must return 1, name the file in its
 * error stream and leave no PNG behind. Error text goes to a temporary file that Slurp reads back
 * for both checks and for failure messages.
 */
#include "tools/modelinfo/ModelRender.h"

#include "tests/ScratchFiles.h"
#include "tests/viewer/QuadModel.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Slurp(std::FILE* file) {
    // The writer left the position at the end of its output, so reading starts from the beginning.
    // Each fgets call stops at a newline or after 255 characters, so appending the pieces rebuilds
    // the whole text.
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        text += buffer;
    }
    return text;
}

} // namespace

TEST(ModelRenderTest, DrawsTheModelIntoAPngFile) {
    const std::string model = scratch::Write("quad.xml", QuadModelXml(10));
    const std::string png = scratch::Path("quad.png");
    std::FILE* err = std::tmpfile();
    const int status = RunModelRender(model.c_str(), 5, png.c_str(), err);
    const std::string messages = Slurp(err);
    std::fclose(err);
    // Skips only when video cannot start, as on a machine without a display; any other nonzero
    // status still fails the assertion below.
    if (status != 0 && messages.find("cannot start video") != std::string::npos) {
        GTEST_SKIP() << messages;
    }
    ASSERT_EQ(status, 0) << messages;

    int width = 0, height = 0, channels = 0;
    // Asking for 3 channels makes the buffer RGB whatever the PNG stores, so pixel i sits at bytes
    // 3i to 3i+2.
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, ModelRenderSize);
    EXPECT_EQ(height, ModelRenderSize);
    int white = 0;
    for (int i = 0; i < width * height; ++i) {
        // A pixel counts as white only when all three channels exceed 240, the quad being white.
        white += pixels[3 * i] > 240 && pixels[3 * i + 1] > 240 && pixels[3 * i + 2] > 240;
    }
    stbi_image_free(pixels);
    EXPECT_GT(white, 5000); // the quad covers a good part of the picture
}

TEST(ModelRenderTest, AFileThatCannotBeReadSaysSo) {
    std::FILE* err = std::tmpfile();
    const std::string png = scratch::Path("never_written.png");
    EXPECT_EQ(RunModelRender("no_such_model.xml", 0, png.c_str(), err), 1);
    EXPECT_NE(Slurp(err).find("cannot read no_such_model.xml"), std::string::npos);
    std::fclose(err);
    // A failed run must not create the output file; an ifstream on a missing file is not good.
    EXPECT_FALSE(std::ifstream(png).good());
}
