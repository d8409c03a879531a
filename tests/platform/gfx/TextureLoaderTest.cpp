/*
 * Tests that image files become A8R8G8B8 textures with one level, and checks their texels by
 * locking them for reading. It also checks the error codes and messages for missing, damaged,
 * oversized or refused files, and how loads share textures. Each TextureLoaderTest case gets a
 * fresh RecordingDevice, and its LiveResources count shows whether every texture was released.
 * TextureDecodeCount is read before and after loads to tell a fresh decode from a shared texture.
 * Sharing is tested by path, by equal bytes, after decoding without a device and across devices,
 * and a shared texture stays until its last Release. ImageFileTest reads the PNG writer's output
 * back with stb_image.
 */
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/ScratchFiles.h"
#include "tests/platform/gfx/ImageFixtures.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

/// A 3 by 2 RGBA image: red, green, blue / white, half-transparent grey, transparent black.
const std::uint8_t kPixels[3 * 2 * 4] = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                         255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0,   0};

/// Texel (x, y) of level 0 as 0xAARRGGBB.
std::uint32_t Texel(Direct3DTexture* texture, UINT x, UINT y) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    std::uint32_t value = 0;
    // Rows are stepped by the locked Pitch rather than width times 4, because a row may be padded;
    // with a pitch of 12, texel (2, 1) starts at byte 12 + 8 = 20. Copying the four bytes into a
    // uint32 gives 0xAARRGGBB on a little-endian machine, where A8R8G8B8 is stored blue byte
    // first.
    std::memcpy(&value, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(0);
    return value;
}

class TextureLoaderTest : public testing::Test {
protected:
    // Each test gets its own device, so LiveResources counts only the textures that test made; the
    // destructor drops the fixture's reference.
    TextureLoaderTest() : device(new RecordingDevice()) {}
    ~TextureLoaderTest() override { device->Release(); }

    /// Loads a file and checks that the texture has the image's size and format.
    Direct3DTexture* Load(const std::string& path, UINT width, UINT height) {
        Direct3DTexture* texture = nullptr;
        std::string message;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from void
        // functions; on failure this returns null and the caller's ASSERT_NE stops the test, with
        // the loader's message printed beside the code.
        EXPECT_EQ(CreateTextureFromFile(device, path.c_str(), &texture, &message), S_OK) << message;
        if (texture == nullptr) {
            return nullptr;
        }
        // The texture must keep the file's width and height exactly and use A8R8G8B8 with a single
        // level, whatever the file's own pixel format.
        D3DSURFACE_DESC desc;
        EXPECT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Width, width);
        EXPECT_EQ(desc.Height, height);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        return texture;
    }

    // Raw pointer to the fixture's device, released in the destructor; tests also use its
    // FailCall, SetCaps and LiveResources hooks.
    RecordingDevice* device;
};

} // namespace

TEST_F(TextureLoaderTest, PngAndTgaKeepColoursAndAlpha) {
    const std::string png = scratch::Path("loader.png");
    const std::string tga = scratch::Path("loader.tga");
    // The stride of 12 is 3 pixels of 4 bytes, and both files hold the same RGBA data, so one set
    // of expectations serves both.
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    ASSERT_NE(stbi_write_tga(tga.c_str(), 3, 2, 4, kPixels), 0);
    for (const std::string& path : {png, tga}) {
        Direct3DTexture* texture = Load(path, 3, 2);
        ASSERT_NE(texture, nullptr) << path;
        // RGBA (255, 0, 0, 255) must read back as 0xFFFF0000: the channels are reordered to ARGB,
        // and alpha survives, including the partial 128 and the fully transparent black.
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
    // stb_image_write's BMP writer does not store alpha, so the checks below mask the alpha byte
    // off and compare colour only.
    ASSERT_NE(stbi_write_bmp(bmp.c_str(), 3, 2, 4, kPixels), 0);
    Direct3DTexture* texture = Load(bmp, 3, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Texel(texture, 0, 0) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(Texel(texture, 2, 0) & 0x00FFFFFFu, 0x000000FFu);
    EXPECT_EQ(Texel(texture, 0, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
    texture->Release();
}

TEST_F(TextureLoaderTest, JpegLoadsCloseToItsColours) {
    // JPEG is lossy, so a flat 16 by 16 orange saved at quality 95 is sampled at its centre and
    // each channel may drift by 4; JPEG holds no alpha, so the texel must be fully opaque.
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
    // Any non-null value, so the check below shows that the loader clears the output pointer on
    // failure.
    Direct3DTexture* texture = reinterpret_cast<Direct3DTexture*>(0x1);
    std::string message;
    EXPECT_EQ(CreateTextureFromFile(device, "./int/no-such-file.png", &texture, &message), E_FILE_NOT_FOUND);
    EXPECT_EQ(texture, nullptr);
    EXPECT_NE(message.find("./int/no-such-file.png"), std::string::npos);
    // D3DXCreateTextureFromFileA takes no message argument, so its report is captured from
    // standard error instead.
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, "./int/no-such-file.png", &texture), E_FILE_NOT_FOUND);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open ./int/no-such-file.png"),
              std::string::npos);
    // No failed load may leave a texture behind on the device.
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, CorruptFilesFailCleanly) {
    // A .png file with garbage after its header, an empty .bmp and plain text named .tga must each
    // give E_FAIL, no texture, and a message that names the file.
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
    // A null device or a null path gives D3DERR_INVALIDCALL, and a null message pointer is
    // accepted.
    EXPECT_EQ(CreateTextureFromFile(nullptr, "loader.png", &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateTextureFromFile(device, nullptr, &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, DeviceRefusalIsPassedOn) {
    const std::string png = scratch::Path("loader-refused.png");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    // The device is made to refuse CreateTexture; the loader must pass the device's own code
    // through rather than turning it into E_FAIL, and leave no texture.
    device->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    Direct3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTextureFromFile(device, png.c_str(), &texture, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureLoaderTest, DamagedAndLyingImagesAreRefusedBeforeDecodingNamingFileAndReason) {
    using imagefixtures::Encode;
    using imagefixtures::Kind;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::string bmp = Encode(Kind::Bmp, 64, 64);
    const std::string png = Encode(Kind::Png, 64, 64);
    const std::string jpeg = Encode(Kind::Jpeg, 64, 64);
    // Each file's header promises more than the file holds, or more than the device allows. 16384
    // × 16384 × 4 is 1073741824 and the expected total is 18 more, just as the 1024-byte file is
    // 18 more than the 1006 given to LyingTga. The 8193-wide BMP is one pixel over the
    // RecordingDevice's default limit of 8192 by 8192.
    const Case cases[] = {
        {"lying.tga", imagefixtures::LyingTga(4000, 4000, 1006), "claims 4000 by 4000 pixels of 32 bits"},
        {"huge.tga", imagefixtures::LyingTga(16384, 16384, 1006),
         "claims 16384 by 16384 pixels of 32 bits, which take 1073741842 bytes, but the file has 1024"},
        {"wide.bmp", imagefixtures::Encode(imagefixtures::Kind::Bmp, 8193, 1),
         "its 8193 by 1 pixels are more than the device's largest texture (8192 by 8192)"},
        {"half.bmp", bmp.substr(0, bmp.size() / 2), "cut short"},
        {"cut.png", png.substr(0, png.size() - 20), "cut short"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() - 10), "cut short"},
        {"lying.png", imagefixtures::LyingPng(8000, 8000), "claims 8000 by 8000 pixels"},
    };
    // The decode counter is read before the loop, so the check after it shows that every refusal
    // came from looking at the header and size alone.
    const std::uint64_t decodes = TextureDecodeCount();
    for (const Case& c : cases) {
        const std::string path = scratch::Write(c.name, c.bytes);
        Direct3DTexture* texture = nullptr;
        std::string message;
        EXPECT_EQ(CreateTextureFromFile(device, path.c_str(), &texture, &message), E_FAIL) << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
        // The message must name the file followed by a colon and a space, then contain the case's
        // reason.
        EXPECT_NE(message.find(path + ": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(TextureDecodeCount(), decodes); // nothing was handed to the decoder
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, ImagesLargerThanTheDeviceTakesAreRefused) {
    D3DCAPS9 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
    // Lowering the caps to 64 by 32 puts the edges within reach: 65 wide and 33 tall fail, while
    // exactly 64 by 32 loads, so both limits are inclusive.
    caps.MaxTextureWidth = 64;
    caps.MaxTextureHeight = 32;
    device->SetCaps(caps);
    const std::string wide =
        scratch::Write("wide.png", imagefixtures::Encode(imagefixtures::Kind::Png, 65, 8));
    const std::string tall =
        scratch::Write("tall.png", imagefixtures::Encode(imagefixtures::Kind::Png, 8, 33));
    const std::string fits =
        scratch::Write("fits.png", imagefixtures::Encode(imagefixtures::Kind::Png, 64, 32));
    Direct3DTexture* texture = nullptr;
    std::string message;
    EXPECT_EQ(CreateTextureFromFile(device, wide.c_str(), &texture, &message), E_FAIL);
    // The whole message is fixed: the path, the reason with both sizes, then advice.
    EXPECT_EQ(message, "cannot load the image " + wide +
                           ": its 65 by 8 pixels are more than the device's largest texture (64 by 32); make "
                           "the image smaller");
    EXPECT_EQ(CreateTextureFromFile(device, tall.c_str(), &texture, &message), E_FAIL);
    texture = Load(fits, 64, 32);
    ASSERT_NE(texture, nullptr);
    texture->Release();
}

TEST_F(TextureLoaderTest, TheSameFileGivesTheSameTextureUntilItsLastRelease) {
    const std::string png = scratch::Path("shared.png");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    // sub must exist for sub/.. to lead back to the scratch folder, so the second path names the
    // same file with a different string.
    std::filesystem::create_directories(scratch::Path("sub"));
    const std::string other = scratch::Path("sub/../shared.png"); // another path to the same file
    const std::uint64_t decodes = TextureDecodeCount();

    Direct3DTexture* first = Load(png, 3, 2);
    Direct3DTexture* second = Load(other, 3, 2);
    ASSERT_NE(first, nullptr);
    // Both paths yield one texture from one decode, so the cache matches the file itself, not the
    // path text.
    EXPECT_EQ(second, first);
    EXPECT_EQ(TextureDecodeCount(), decodes + 1);
    EXPECT_EQ(device->LiveResources(), 1);
    // Release returns the remaining count; with 1 left, the texture must still read correctly
    // through the other pointer.
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(Texel(second, 1, 1), 0x80808080u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(device->LiveResources(), 0);

    // Released for good: the next load reads the file again.
    Direct3DTexture* third = Load(png, 3, 2);
    EXPECT_EQ(TextureDecodeCount(), decodes + 2);
    EXPECT_EQ(device->LiveResources(), 1);
    third->Release();
}

TEST_F(TextureLoaderTest, FilesOfTheSameBytesShareOneTextureAndOthersDoNot) {
    // The board image lies in the media folder and again beside the meshes that name it.
    const std::string image = imagefixtures::Encode(imagefixtures::Kind::Bmp, 32, 16);
    const std::string board = scratch::Write("board-top.bmp", image);
    const std::string copy = scratch::Write("board-copy.bmp", image);
    std::string other = image;
    // Flipping the lowest bit of the middle byte keeps the length, so a separate texture for this
    // file shows that the bytes themselves are compared.
    other[other.size() / 2] ^= 1; // one pixel differs, the size does not
    const std::string different = scratch::Write("board-other.bmp", other);
    const std::uint64_t decodes = TextureDecodeCount();

    Direct3DTexture* first = Load(board, 32, 16);
    Direct3DTexture* second = Load(copy, 32, 16);
    Direct3DTexture* third = Load(different, 32, 16);
    EXPECT_EQ(second, first);
    EXPECT_NE(third, first);
    EXPECT_EQ(TextureDecodeCount(), decodes + 2);
    // This extra load adds a reference to first, which is why first is released twice below.
    EXPECT_EQ(Load(copy, 32, 16), first); // found again by the copy's own file
    EXPECT_EQ(TextureDecodeCount(), decodes + 2);
    for (Direct3DTexture* texture : {first, second, third, first}) {
        texture->Release();
    }
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, AnImageDecodedWithoutADeviceMakesTheTextureItsFileWould) {
    const std::string png = scratch::Path("decoded.png");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    const std::uint64_t decodes = TextureDecodeCount();
    DecodedImage image;
    std::string message;
    // DecodeImageFile needs no device, yet it still counts as one decode.
    ASSERT_EQ(DecodeImageFile(png.c_str(), &image, &message), S_OK) << message;
    EXPECT_EQ(TextureDecodeCount(), decodes + 1);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);

    Direct3DTexture* decoded = nullptr;
    // The texture is made under the file's path, so a later load of that file and a second
    // CreateTextureFromDecoded both return it with no new decode.
    ASSERT_EQ(CreateTextureFromDecoded(device, png.c_str(), image, &decoded, &message), S_OK) << message;
    EXPECT_EQ(Texel(decoded, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(decoded, 1, 1), 0x80808080u);
    EXPECT_EQ(Texel(decoded, 2, 1), 0x00000000u);
    EXPECT_EQ(Load(png, 3, 2), decoded) << "the file's own load shares the texture";
    Direct3DTexture* again = nullptr;
    ASSERT_EQ(CreateTextureFromDecoded(device, png.c_str(), image, &again, &message), S_OK);
    EXPECT_EQ(again, decoded);
    EXPECT_EQ(TextureDecodeCount(), decodes + 1);
    // Three references were taken, by CreateTextureFromDecoded, Load and the second
    // CreateTextureFromDecoded, so three releases bring the count to zero.
    for (Direct3DTexture* texture : {decoded, decoded, again}) {
        texture->Release();
    }
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, DecodingWithoutADeviceFailsAsLoadingTheFileDoes) {
    const std::string missing = scratch::Path("no-such-image.png");
    const std::string damaged = scratch::Write("damaged.png", std::string("\x89PNG\r\n\x1a\nnot an image"));
    for (const std::string& path : {missing, damaged}) {
        DecodedImage image;
        std::string decodeMessage;
        std::string loadMessage;
        Direct3DTexture* texture = nullptr;
        const HRESULT decoded = DecodeImageFile(path.c_str(), &image, &decodeMessage);
        // For a missing file and for a damaged one, decoding alone and a full load must fail with
        // the same code and the same message.
        EXPECT_EQ(decoded, CreateTextureFromFile(device, path.c_str(), &texture, &loadMessage)) << path;
        EXPECT_TRUE(FAILED(decoded)) << path;
        EXPECT_EQ(decodeMessage, loadMessage);
    }
    // The device's size limit is checked when the texture is made, in the same words.
    D3DCAPS9 caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
    caps.MaxTextureWidth = 32;
    device->SetCaps(caps);
    const std::string wide =
        scratch::Write("wide-decoded.png", imagefixtures::Encode(imagefixtures::Kind::Png, 33, 8));
    DecodedImage image;
    std::string message;
    // Decoding succeeds despite the 33-pixel width, because only making the texture checks the
    // device's width limit of 32.
    ASSERT_EQ(DecodeImageFile(wide.c_str(), &image, &message), S_OK) << message;
    Direct3DTexture* texture = nullptr;
    EXPECT_EQ(CreateTextureFromDecoded(device, wide.c_str(), image, &texture, &message), E_FAIL);
    EXPECT_EQ(texture, nullptr);
    std::string fileMessage;
    EXPECT_EQ(CreateTextureFromFile(device, wide.c_str(), &texture, &fileMessage), E_FAIL);
    EXPECT_EQ(message, fileMessage);
}

TEST_F(TextureLoaderTest, AChangedFileIsReadAgain) {
    const std::string path = scratch::Path("changing.png");
    ASSERT_NE(stbi_write_png(path.c_str(), 3, 2, 4, kPixels, 12), 0);
    Direct3DTexture* before = Load(path, 3, 2);
    // The file is replaced by a 2 by 3 image made from the same 24 bytes, with a stride of 8 for
    // two pixels per row.
    ASSERT_TRUE(scratch::ReplaceFile(path, [](const std::string& partial) {
        return stbi_write_png(partial.c_str(), 2, 3, 4, kPixels, 8) != 0;
    }));
    Direct3DTexture* after = Load(path, 2, 3);
    // A changed file is decoded again instead of being served from the cache, and the new texture
    // is shared from then on; the old one stays valid until it is released.
    EXPECT_NE(after, before);
    Direct3DTexture* again = Load(path, 2, 3);
    EXPECT_EQ(again, after);
    for (Direct3DTexture* texture : {before, after, again}) {
        texture->Release();
    }
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(TextureLoaderTest, AMeshOfTwoThousandMaterialsOnOneImageDecodesItOnce) {
    const std::string bmp =
        scratch::Write("board.bmp", imagefixtures::Encode(imagefixtures::Kind::Bmp, 256, 256));
    const std::uint64_t decodes = TextureDecodeCount();
    // Each of the 2000 calls takes a reference to the one texture, so one decode and one live
    // resource are expected, and only the last release frees it.
    std::vector<Direct3DTexture*> textures(2000, nullptr);
    for (Direct3DTexture*& texture : textures) {
        ASSERT_EQ(D3DXCreateTextureFromFileA(device, bmp.c_str(), &texture), S_OK);
    }
    EXPECT_EQ(TextureDecodeCount(), decodes + 1);
    EXPECT_EQ(device->LiveResources(), 1);
    for (Direct3DTexture* texture : textures) {
        EXPECT_EQ(texture, textures.front());
        texture->Release();
    }
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST(TextureLoaderGlTest, EachDeviceGetsItsOwnTextureEvenAfterTheFirstDeviceIsGone) {
    // Two separate headless GL devices, each opened at 32 by 32.
    HeadlessGlDevice first;
    HeadlessGlDevice second;
    std::string message;
    ASSERT_EQ(first.Open(32, 32, HeadlessGlDevice::Parameters(32, 32), &message), S_OK) << message;
    ASSERT_EQ(second.Open(32, 32, HeadlessGlDevice::Parameters(32, 32), &message), S_OK) << message;
    const std::string png = scratch::Path("two-devices.png");
    ASSERT_NE(stbi_write_png(png.c_str(), 3, 2, 4, kPixels, 12), 0);
    const std::uint64_t decodes = TextureDecodeCount();

    Direct3DTexture* onFirst = nullptr;
    Direct3DTexture* onSecond = nullptr;
    ASSERT_EQ(CreateTextureFromFile(first.Device(), png.c_str(), &onFirst, &message), S_OK) << message;
    ASSERT_EQ(CreateTextureFromFile(second.Device(), png.c_str(), &onSecond, &message), S_OK) << message;
    // Textures are not shared between devices: each device gets its own texture and its own
    // decode.
    EXPECT_NE(onFirst, onSecond);
    EXPECT_EQ(TextureDecodeCount(), decodes + 2);

    // The first device goes while its texture lives on; a device made after it, wherever it
    // lies in memory, reads the file again.
    ASSERT_EQ(first.ReleaseDevice(), 0u);
    EXPECT_EQ(Texel(onFirst, 1, 1), 0x80808080u)
        << "the texels GL alone held came back with the device's end";
    ASSERT_EQ(first.CreateDevice(HeadlessGlDevice::Parameters(32, 32), &message), S_OK) << message;
    Direct3DTexture* onNew = nullptr;
    // The recreated device must get a new texture and cause a third decode.
    ASSERT_EQ(CreateTextureFromFile(first.Device(), png.c_str(), &onNew, &message), S_OK) << message;
    EXPECT_NE(onNew, onFirst);
    EXPECT_EQ(TextureDecodeCount(), decodes + 3);
    for (Direct3DTexture* texture : {onFirst, onSecond, onNew}) {
        texture->Release();
    }
}

TEST(ImageFileTest, WritesPngThatReadsBack) {
    const std::vector<std::uint8_t> rgba(kPixels, kPixels + sizeof kPixels);
    std::string message;
    const std::string png = scratch::Path("image-file.png");
    // WritePngFile takes tightly packed RGBA rows, and reading them back with 4 channels must
    // match kPixels byte for byte.
    ASSERT_EQ(WritePngFile(png.c_str(), rgba, 3, 2, &message), S_OK) << message;
    int w = 0, h = 0, n = 0;
    stbi_uc* read = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(read, kPixels, sizeof kPixels), 0);
    stbi_image_free(read);
    // 4 by 4 needs 64 bytes but rgba holds 24, so the mismatch gives E_INVALIDARG; a missing
    // folder gives E_FAIL with the path in the message.
    EXPECT_EQ(WritePngFile(png.c_str(), rgba, 4, 4, &message), E_INVALIDARG);
    EXPECT_EQ(WritePngFile("no-such-folder/x.png", rgba, 3, 2, &message), E_FAIL);
    EXPECT_NE(message.find("no-such-folder/x.png"), std::string::npos);
}
