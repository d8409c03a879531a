/*
 * Checks the Direct3D helpers against a recording device. The material and light builders must
 * overwrite every field they do not take as arguments, and format labels must match their enum
 * names with and without the prefix. ApplyCursor must turn a cursor image into a 32-bit surface
 * handed to SetCursorProperties. The cursor tests use CursorKeepingDevice to hold an extra
 * reference on that surface, so ApplyCursorTest::CursorPixels can lock and read it after the call
 * returns; each test releases that reference before the device. Failure cases inject error codes
 * through FailCall and check that the device reports no live resources afterwards.
 */
#include "d3dutil/D3DUtil.h"

#include "platform/gfx/RecordingDevice.h"
#include "platform/window/Cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

/// A 32 by 32 monochrome cursor: AND mask set (transparent) on the right half, XOR image white
/// in the top-left quarter.
CursorImage MakeMonochromeCursor() {
    // Both masks are row-major with index y * 32 + x and one bool per pixel, so each has 1024
    // entries.
    std::vector<bool> andMask(32 * 32);
    std::vector<bool> xorMask(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A set AND bit lets the screen show through, so columns 16 to 31 end up transparent.
            andMask[y * 32 + x] = x >= 16;
            // The XOR bit is set only where both coordinates are below 16, which lies inside the
            // opaque left half.
            xorMask[y * 32 + x] = x < 16 && y < 16;
        }
    }
    // The hotspot (3, 4) is checked back through CursorKeepingDevice in the first cursor test.
    return CursorImage::monochrome(32, 32, andMask, xorMask, 3, 4, false);
}

} // namespace

TEST(MakeMaterialTest, FillsDiffuseAndAmbientOnly) {
    D3DMATERIAL9 m;
    // Specular and Power start nonzero so the test can see MakeMaterial clear fields it takes no
    // arguments for.
    m.Specular = {1, 1, 1, 1};
    m.Power = 7;
    MakeMaterial(m, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(m.Diffuse.r, 0.25f);
    EXPECT_EQ(m.Diffuse.g, 0.5f);
    EXPECT_EQ(m.Diffuse.b, 0.75f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    // Ambient must be a byte-for-byte copy of Diffuse.
    EXPECT_EQ(std::memcmp(&m.Ambient, &m.Diffuse, sizeof m.Diffuse), 0);
    EXPECT_EQ(m.Specular.r, 0.0f);
    EXPECT_EQ(m.Emissive.g, 0.0f);
    EXPECT_EQ(m.Power, 0.0f);
}

TEST(MakeLightTest, DirectionIsNormalisedPosition) {
    D3DLIGHT9 light;
    // Attenuation0 starts at 5 so the test sees MakeLight reset it.
    light.Attenuation0 = 5;
    MakeLight(light, D3DLIGHT_DIRECTIONAL, -1, -3, -2);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Position, D3DXVECTOR3(-1, -3, -2));
    // The length of (-1, -3, -2) is sqrt(1 + 9 + 4) = sqrt(14), about 3.742, so the expected
    // direction is about (-0.267, -0.802, -0.535).
    const float length = std::sqrt(14.0f);
    EXPECT_NEAR(light.Direction.x, -1 / length, 1e-6);
    EXPECT_NEAR(light.Direction.y, -3 / length, 1e-6);
    EXPECT_NEAR(light.Direction.z, -2 / length, 1e-6);
    // Range, the zeroed attenuation and the zeroed specular colour are written the same whatever
    // the inputs.
    EXPECT_EQ(light.Range, 1000.0f);
    EXPECT_EQ(light.Attenuation0, 0.0f);
    EXPECT_EQ(light.Specular.r, 0.0f);
}

TEST(MakeLightTest, ZeroVectorLeavesDirectionZero) {
    D3DLIGHT9 light;
    // A zero vector has no length to divide by, and the expectation is a zero direction rather
    // than NaNs.
    MakeLight(light, D3DLIGHT_POINT, 0, 0, 0);
    EXPECT_EQ(light.Direction, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(light.Position, D3DXVECTOR3(0, 0, 0));
}

TEST(FormatLabelTest, NamesWithAndWithoutPrefix) {
    struct Case {
        D3DFORMAT format;
        const char* name;
    };
    // There is one entry for each family of formats: depth, unknown, colour, palette, luminance,
    // bump, index, multi-element, compressed and video.
    const Case cases[] = {
        {D3DFMT_D24S8, "D3DFMT_D24S8"},
        {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
        {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
        {D3DFMT_A16B16G16R16, "D3DFMT_A16B16G16R16"},
        {D3DFMT_A8P8, "D3DFMT_A8P8"},
        {D3DFMT_A4L4, "D3DFMT_A4L4"},
        {D3DFMT_V16U16, "D3DFMT_V16U16"},
        {D3DFMT_A2W10V10U10, "D3DFMT_A2W10V10U10"},
        {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
        {D3DFMT_L16, "D3DFMT_L16"},
        {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA"},
        {D3DFMT_INDEX32, "D3DFMT_INDEX32"},
        {D3DFMT_Q16W16V16U16, "D3DFMT_Q16W16V16U16"},
        {D3DFMT_CxV8U8, "D3DFMT_CxV8U8"},
        {D3DFMT_MULTI2_ARGB8, "D3DFMT_MULTI2_ARGB8"},
        {D3DFMT_DXT1, "D3DFMT_DXT1"},
        {D3DFMT_DXT5, "D3DFMT_DXT5"},
        {D3DFMT_YUY2, "D3DFMT_YUY2"},
        {D3DFMT_UYVY, "D3DFMT_UYVY"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FormatLabel(c.format, true), c.name);
        // c.name + 7 skips the seven characters of "D3DFMT_", so the short form of "D3DFMT_D24S8"
        // is "D24S8".
        EXPECT_STREQ(FormatLabel(c.format, false), c.name + 7);
    }
}

TEST(FormatLabelTest, UnlistedValuesAreUnknown) {
    // Values between the listed formats, plus D3DFMT_R8G8_B8G8, must give the same fallback label
    // under both prefix settings.
    for (DWORD value : {1u, 19u, 37u, 42u, 65u, 72u, 82u, 83u, 103u, 118u, DWORD(D3DFMT_R8G8_B8G8)}) {
        EXPECT_STREQ(FormatLabel(D3DFORMAT(value), true), "Unknown format") << value;
        EXPECT_STREQ(FormatLabel(D3DFORMAT(value), false), "Unknown format") << value;
    }
}

class ApplyCursorTest : public testing::Test {
protected:
    /// The pixels of the surface given to SetCursorProperties, read back through a lock.
    std::vector<std::uint32_t> CursorPixels(Direct3DSurface* surface, UINT* width, UINT* height) {
        // GetDesc supplies the size; the copy below assumes 4 bytes per pixel.
        D3DSURFACE_DESC desc;
        EXPECT_EQ(surface->GetDesc(&desc), S_OK);
        *width = desc.Width;
        *height = desc.Height;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
        // Rows are copied one at a time because the locked pitch can be wider than Width * 4
        // bytes.
        std::vector<std::uint32_t> pixels(std::size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(&pixels[y * desc.Width], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        }
        surface->UnlockRect();
        return pixels;
    }
};

/// Keeps the surface ApplyCursor hands to the device, so the test can read it afterwards.
class CursorKeepingDevice : public RecordingDevice {
public:
    Direct3DSurface* kept = nullptr;
    UINT hotX = 0, hotY = 0;
    // The base class records the call first, and the surface is kept only when that call succeeds.
    HRESULT SetCursorProperties(UINT x, UINT y, Direct3DSurface* image) override {
        const HRESULT hr = RecordingDevice::SetCursorProperties(x, y, image);
        if (SUCCEEDED(hr)) {
            // AddRef keeps the surface alive after ApplyCursor drops its own reference, so each
            // test must Release kept itself.
            image->AddRef();
            kept = image;
            hotX = x;
            hotY = y;
        }
        return hr;
    }
    ~CursorKeepingDevice() override = default;
};

TEST_F(ApplyCursorTest, MonochromeMaskOfDoubleHeightGivesSquareCursor) {
    auto* device = new CursorKeepingDevice();
    const CursorImage cursor = MakeMonochromeCursor();
    // false asks for no watermark; the next test passes true.
    ASSERT_EQ(ApplyCursor(device, &cursor, false), S_OK);
    ASSERT_NE(device->kept, nullptr);
    UINT w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = CursorPixels(device->kept, &w, &h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);
    EXPECT_EQ(device->hotX, 3u);
    EXPECT_EQ(device->hotY, 4u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);           // XOR set, AND clear: opaque white
    // Index 20 * 32 + 5 is (5, 20), below the white quarter but still in the opaque left half.
    EXPECT_EQ(pixels[20 * 32 + 5], 0xFF000000u); // XOR clear, AND clear: opaque black
    // (20, 3) lies in the right half, where the AND mask is set.
    EXPECT_EQ(pixels[3 * 32 + 20], 0u);          // AND set: transparent
    const std::vector<std::string>& calls = device->Calls();
    ASSERT_FALSE(calls.empty());
    // rfind(prefix, 0) == 0 checks that the first recorded call begins with the creation of a 32
    // by 32 A8R8G8B8 surface.
    EXPECT_EQ(calls.front().rfind("CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, 3)", 0), 0u);
    device->kept->Release();
    device->Release();
}

TEST_F(ApplyCursorTest, WatermarkGreysTheTopLeftPattern) {
    auto* device = new CursorKeepingDevice();
    const CursorImage cursor = MakeMonochromeCursor();
    ASSERT_EQ(ApplyCursor(device, &cursor, true), S_OK);
    UINT w = 0, h = 0;
    std::vector<std::uint32_t> pixels = CursorPixels(device->kept, &w, &h);
    // Transparent right half gets the pattern too: build a cursor that is transparent everywhere.
    std::vector<bool> all(32 * 32, true);
    // A fully set AND mask with an empty XOR mask gives a cursor with no pixels of its own, so any
    // pixel that is not transparent must come from the watermark.
    const CursorImage clear = CursorImage::monochrome(32, 32, all, std::vector<bool>(32 * 32), 0, 0, false);
    // The first surface is released before the second call so that the reassignment of kept does
    // not leak it.
    device->kept->Release();
    device->kept = nullptr;
    ASSERT_EQ(ApplyCursor(device, &clear, true), S_OK);
    pixels = CursorPixels(device->kept, &w, &h);
    // Bit 15 - x of rows[y] marks column x of row y. Only the first 12 columns of the five rows
    // may be marked, and all other left-half pixels must be transparent.
    const std::uint16_t rows[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool marked = x < 12 && (rows[y] & (1u << (15 - x))) != 0;
            EXPECT_EQ(pixels[y * 32 + x], marked ? 0xFF808080u : 0u) << x << "," << y;
        }
    }
    // Row 5, just below the pattern, must stay transparent.
    EXPECT_EQ(pixels[5 * 32 + 0], 0u);
    device->kept->Release();
    device->Release();
}

TEST_F(ApplyCursorTest, ColourCursorKeepsColoursAndMask) {
    auto* device = new CursorKeepingDevice();
    // Every pixel is opaque 0xFF123456 except the first, whose zero alpha must come out fully
    // transparent.
    std::vector<std::uint32_t> argb(8 * 8, 0xFF123456u);
    argb[0] = 0x00000000u; // transparent pixel
    const CursorImage cursor = CursorImage::colour(8, 8, argb, 1, 2, false);
    ASSERT_EQ(ApplyCursor(device, &cursor, false), S_OK);
    UINT w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = CursorPixels(device->kept, &w, &h);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(pixels[0], 0u);
    // Index 9 is (1, 1), an ordinary opaque pixel whose colour must be unchanged.
    EXPECT_EQ(pixels[9], 0xFF123456u);
    device->kept->Release();
    device->Release();
}

TEST_F(ApplyCursorTest, FailuresComeBackAndLeaveNothingBehind) {
    auto* device = new RecordingDevice();
    // A null image fails with E_FAIL.
    EXPECT_EQ(ApplyCursor(device, nullptr, false), E_FAIL);
    const CursorImage cursor = MakeMonochromeCursor();
    // FailCall makes the named call return the given code, and passing S_OK later lifts the
    // failure again.
    device->FailCall("CreateOffscreenPlainSurface", E_OUTOFMEMORY);
    EXPECT_EQ(ApplyCursor(device, &cursor, false), E_OUTOFMEMORY);
    device->FailCall("CreateOffscreenPlainSurface", S_OK);
    device->FailCall("SetCursorProperties", D3DERR_INVALIDCALL);
    // Here the surface is created but SetCursorProperties fails, so ApplyCursor has to release the
    // surface itself.
    EXPECT_EQ(ApplyCursor(device, &cursor, false), D3DERR_INVALIDCALL);
    // Zero live resources shows that neither failing path left a surface behind.
    EXPECT_EQ(device->LiveResources(), 0);
    device->Release();
}
