#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/ScratchFiles.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

/// A 3 by 2 RGBA image: red, green, blue / white, half-transparent grey, transparent black.
const std::uint8_t kPixels[3 * 2 * 4] = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                         255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0,   0};

/// Texel (x, y) of level 0 as 0xAARRGGBB.
std::uint32_t Texel(Direct3DTexture* texture, UINT x, UINT y) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    std::uint32_t value = 0;
    std::memcpy(&value, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(0);
    return value;
}

class TextureLoaderTest : public testing::Test {
protected:
    TextureLoaderTest() : device(new RecordingDevice()) {}
    ~TextureLoaderTest() override { device->Release(); }

    /// Loads a file and checks that the texture has the image's size and format.
    Direct3DTexture* Load(const std::string& path, UINT width, UINT height) {
        Direct3DTexture* texture = nullptr;
        std::string message;
        EXPECT_EQ(CreateTextureFromFile(device, path.c_str(), &texture, &message), S_OK) << message;
        if (texture == nullptr) {
            return nullptr;
        }
        D3DSURFACE_DESC desc;
        EXPECT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Width, width);
        EXPECT_EQ(desc.Height, height);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        return texture;
    }

    RecordingDevice* device;
};

} // namespace

TEST_F(TextureLoaderTest, PngAndTgaKeepColoursAndAlpha) {
    const std::string png = scratch::Path("loader.png");
    const std::string tga = scratch::Path("loader.tga");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    ASSERT_NE(stbi_write_tga(tga.c_str(), 3, 2, 4, kPixels), 0);
    for (const std::string& path : {png, tga}) {
        Direct3DTexture* texture = Load(path, 3, 2);
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_EQ(Texel(texture, 0, 0), 0xFFFF0000u) << path;
        EXPECT_EQ(Texel(texture, 1, 0), 0xFF00FF00u) << path;
        EXPECT_EQ(Texel(texture, 2, 0), 0xFF0000FFu) << path;
        EXPECT_EQ(Texel(texture, 0, 1), 0xFFFFFFFFu) << path;
        EXPECT_EQ(Texel(texture, 1, 1), 0x80808080u) << path;
        EXPECT_EQ(Texel(texture, 2, 1), 0x00000000u) << path;
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, BmpIsOpaqueAtItsOwnSize) {
    const std::string bmp = scratch::Path("loader.bmp");
    ASSERT_NE(stbi_write_bmp(bmp.c_str(), 3, 2, 4, kPixels), 0);
    Direct3DTexture* texture = Load(bmp, 3, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Texel(texture, 0, 0) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(Texel(texture, 2, 0) & 0x00FFFFFFu, 0x000000FFu);
    EXPECT_EQ(Texel(texture, 0, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
    texture->Release();
}

TEST_F(TextureLoaderTest, JpegLoadsCloseToItsColours) {
    std::vector<std::uint8_t> orange(16 * 16 * 3);
    for (std::size_t i = 0; i < orange.size(); i += 3) {
        orange[i] = 255;
        orange[i + 1] = 128;
        orange[i + 2] = 0;
    }
    const std::string jpg = scratch::Path("loader.jpg");
    ASSERT_NE(stbi_write_jpg(jpg.c_str(), 16, 16, 3, orange.data(), 95), 0);
    Direct3DTexture* texture = Load(jpg, 16, 16);
    ASSERT_NE(texture, nullptr);
    const std::uint32_t texel = Texel(texture, 8, 8);
    EXPECT_EQ(texel >> 24, 0xFFu);
    EXPECT_NEAR(int((texel >> 16) & 0xFF), 255, 4);
    EXPECT_NEAR(int((texel >> 8) & 0xFF), 128, 4);
    EXPECT_NEAR(int(texel & 0xFF), 0, 4);
    texture->Release();
}

TEST_F(TextureLoaderTest, MissingFileFailsWithItsName) {
    Direct3DTexture* texture = reinterpret_cast<Direct3DTexture*>(0x1);
    std::string message;
    EXPECT_EQ(CreateTextureFromFile(device, "./int/no-such-file.png", &texture, &message), E_FILE_NOT_FOUND);
    EXPECT_EQ(texture, nullptr);
    EXPECT_NE(message.find("./int/no-such-file.png"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, "./int/no-such-file.png", &texture), E_FILE_NOT_FOUND);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open ./int/no-such-file.png"),
              std::string::npos);
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, CorruptFilesFailCleanly) {
    for (const std::string& path :
         {scratch::Write("corrupt.png", "\x89PNG\r\n\x1a\n garbage that is not a png"),
          scratch::Write("empty.bmp", ""), scratch::Write("text.tga", "hello")}) {
        Direct3DTexture* texture = nullptr;
        std::string message;
        EXPECT_EQ(CreateTextureFromFile(device, path.c_str(), &texture, &message), E_FAIL) << path;
        EXPECT_EQ(texture, nullptr);
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    Direct3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTextureFromFile(nullptr, "loader.png", &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateTextureFromFile(device, nullptr, &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, DeviceRefusalIsPassedOn) {
    const std::string png = scratch::Path("loader-refused.png");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    device->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    Direct3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTextureFromFile(device, png.c_str(), &texture, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
}

TEST(ImageFileTest, WritesPngThatReadsBack) {
    const std::vector<std::uint8_t> rgba(kPixels, kPixels + sizeof kPixels);
    std::string message;
    const std::string png = scratch::Path("image-file.png");
    ASSERT_EQ(WritePngFile(png.c_str(), rgba, 3, 2, &message), S_OK) << message;
    int w = 0, h = 0, n = 0;
    stbi_uc* read = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(read, kPixels, sizeof kPixels), 0);
    stbi_image_free(read);
    EXPECT_EQ(WritePngFile(png.c_str(), rgba, 4, 4, &message), E_INVALIDARG);
    EXPECT_EQ(WritePngFile("no-such-folder/x.png", rgba, 3, 2, &message), E_FAIL);
    EXPECT_NE(message.find("no-such-folder/x.png"), std::string::npos);
}
