/*
 * Drives the GL-backed Direct3D 9 device end to end on a headless 160 by 120 context. Each test
 * sets device state, draws between BeginScene and EndScene, reads the back buffer with ReadFrame,
 * and checks pixels against colours worked out from the fixed-function rules. The fixture opens
 * the device in SetUp, gives it to tests as device, and in TearDown expects ReleaseDevice to
 * return 0. The helpers fill textures by locking level 0, draw screen-space quads and place a
 * camera at z = -5 with a 45-degree lens. Other tests cover buffer draws, Reset, device loss,
 * presentation pacing and calls the device refuses.
 */
#include "platform/gfx/GlDevice.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/MemorySurface.h"
#include "platform/gfx/MemoryTexture.h"
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Back buffer size of the headless device. Pixel positions below are derived from it, and the
// projection uses its 4:3 aspect.
constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
constexpr float kPi = 3.14159265f;

/// A vertex in screen pixels (XYZRHW | DIFFUSE | TEX1), as the HUD and the font draw them.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

/// A lit, textured mesh vertex (XYZ | NORMAL | TEX1).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

/// A coloured line vertex (XYZ | DIFFUSE), as bounding boxes are drawn.
struct ColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// A colour read back from the frame, held as ints so EXPECT_NEAR can take signed differences.
struct Rgb {
    int r, g, b;
};

/// The four corners of a screen rectangle as a triangle strip (clockwise triangles).
void ScreenQuad(ScreenVertex quad[4], float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0) {
    // rhw is 1 and u, v run 0 to 1 across the rectangle, so the whole texture maps onto it. The
    // strip order tl, tr, bl, br makes two triangles that share the tr-bl diagonal.
    quad[0] = {x1, y1, z, 1, colour, 0, 0};
    quad[1] = {x2, y1, z, 1, colour, 1, 0};
    quad[2] = {x1, y2, z, 1, colour, 0, 1};
    quad[3] = {x2, y2, z, 1, colour, 1, 1};
}

class GlDeviceTest : public testing::Test {
protected:
    // Parameters gives present parameters for the size. Open creates the context and the device,
    // and fills message with the reason when it fails.
    void SetUp() override {
        D3DPRESENT_PARAMETERS params = HeadlessGlDevice::Parameters(kWidth, kHeight);
        std::string message;
        ASSERT_EQ(headless.Open(int(kWidth), int(kHeight), params, &message), S_OK) << message;
        device = headless.Device();
    }

    // A test that releases the device itself sets device to null so that it is not released twice
    // here.
    void TearDown() override {
        if (device != nullptr) {
            EXPECT_EQ(headless.ReleaseDevice(), 0u);
        }
    }

    // device is nulled first: if creation fails, the ASSERT returns with a null device and
    // TearDown releases nothing. The new device comes from the headless helper with the given
    // presentation interval.
    void Create(UINT interval) {
        device = nullptr;
        D3DPRESENT_PARAMETERS params = HeadlessGlDevice::Parameters(kWidth, kHeight);
        params.PresentationInterval = interval;
        std::string message;
        ASSERT_EQ(headless.CreateDevice(params, &message), S_OK) << message;
        device = headless.Device();
    }

    // Colour and depth are cleared together. Depth goes to 1.0, the far value, so any z from 0 to
    // 1 passes the default less-or-equal depth test.
    void ClearTo(D3DCOLOR colour) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), S_OK);
    }

    // Copies the back buffer into frame at 4 bytes a pixel and keeps its width for Pixel. The size
    // check catches a read that does not match the reported width and height.
    void ReadFrame() {
        UINT w = 0, h = 0;
        ASSERT_EQ(device->ReadBackBuffer(&frame, &w, &h), S_OK);
        frameWidth = w;
        ASSERT_EQ(frame.size(), std::size_t(w) * h * 4);
    }

    Rgb Pixel(UINT x, UINT y) const {
        // Bytes 0 to 2 of pixel (x, y) are red, green and blue. Row 0 is the top of the screen, as
        // the corner checks of the clear test rely on.
        const std::uint8_t* p = &frame[(std::size_t(y) * frameWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }

    /// Checks the colour of pixel (x, y) of the last frame read, within a small tolerance.
    void ExpectPixel(UINT x, UINT y, Rgb want, int tolerance = 3) const {
        const Rgb got = Pixel(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
    }

    /// A one-level managed texture filled by texel(x, y) in the format's own bits.
    template <class Fill>
    Direct3DTexture* MakeTexture(UINT w, UINT h, D3DFORMAT format, UINT bytes, Fill texel) {
        Direct3DTexture* texture = nullptr;
        // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        for (UINT y = 0; y < h; ++y) {
            for (UINT x = 0; x < w; ++x) {
                // Each texel copies the first bytes bytes of the uint32, which on a little-endian
                // machine are its low bits. Texels sit at x * bytes within a row, and each row
                // starts at y * Pitch.
                const std::uint32_t value = texel(x, y);
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &value,
                            bytes);
            }
        }
        EXPECT_EQ(texture->UnlockRect(0), S_OK);
        return texture;
    }

    // Draws the quad as a two-triangle strip from user memory with the screen FVF. Callers must be
    // inside a scene, since the device refuses draws outside one.
    void DrawScreenQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0) {
        ScreenVertex quad[4];
        ScreenQuad(quad, x1, y1, x2, y2, colour, z);
        device->SetFVF(kScreenFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), S_OK);
    }

    /// Camera at (0, 0, -5) looking at the origin, 45-degree lens.
    void LookAtOrigin() {
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // With a 45-degree vertical lens, one unit at distance d spans kHeight / 2 / (d tan 22.5°)
        // pixels. At d = 5 that is about 29, so a half-size 1 square covers about x 51..109 and y
        // 31..89.
        D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, float(kWidth) / kHeight, 1.0f, 100.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    /// Sets and enables light 0: white, directional, travelling along direction.
    D3DLIGHT9 WhiteLightAlong(const D3DXVECTOR3& direction) {
        D3DLIGHT9 light;
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = direction;
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        // The light is returned so a test can change its direction and set it again.
        return light;
    }

    /// A 2 by 2 square at z = 0 facing the camera (clockwise as seen from -z), normals towards it.
    static void FacingSquare(MeshVertex square[6], float half = 1) {
        // The triangles are tl, tr, br and tl, br, bl, both clockwise from the camera. uv (0, 0)
        // is the top-left corner, so v grows downward on screen.
        const MeshVertex tl{-half, half, 0, 0, 0, -1, 0, 0}, tr{half, half, 0, 0, 0, -1, 1, 0};
        const MeshVertex br{half, -half, 0, 0, 0, -1, 1, 1}, bl{-half, -half, 0, 0, 0, -1, 0, 1};
        square[0] = tl;
        square[1] = tr;
        square[2] = br;
        square[3] = tl;
        square[4] = br;
        square[5] = bl;
    }

    // headless owns the context and the device, and device is its pointer. frame and frameWidth
    // hold the last frame ReadFrame read.
    HeadlessGlDevice headless;
    Direct3DDevice* device = nullptr;
    std::vector<std::uint8_t> frame;
    UINT frameWidth = 0;
};

} // namespace

TEST_F(GlDeviceTest, ClearCoversTheViewportOnly) {
    // 0xFF0000FF is opaque blue in D3DCOLOR's ARGB order. This first clear covers the whole target
    // because the viewport is still full size.
    ClearTo(0xFF0000FF);
    D3DVIEWPORT9 viewport{40, 30, 20, 10, 0, 1};
    // The viewport covers x 40..59 and y 30..39, and the clears after it are clipped to that area.
    ASSERT_EQ(device->SetViewport(&viewport), S_OK);
    ClearTo(0xFFFF0000);
    const D3DRECT rect{0, 0, 45, 35};
    // The rect 0,0 to 45,35 intersected with the viewport leaves x 40..44 and y 30..34. So (44,
    // 34) is green and (45, 35) stays red.
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    ReadFrame();
    ExpectPixel(0, 0, {0, 0, 255});
    // (39, 35), (60, 39) and (59, 40) each lie one pixel outside the viewport and keep the first
    // clear's blue.
    ExpectPixel(39, 35, {0, 0, 255});
    ExpectPixel(40, 30, {0, 255, 0});
    ExpectPixel(44, 34, {0, 255, 0});
    ExpectPixel(45, 35, {255, 0, 0});
    ExpectPixel(59, 39, {255, 0, 0});
    ExpectPixel(60, 39, {0, 0, 255});
    ExpectPixel(59, 40, {0, 0, 255});
}

TEST_F(GlDeviceTest, ScreenQuadCoversExactlyItsPixels) {
    ClearTo(0xFF000000);
    ASSERT_EQ(device->BeginScene(), S_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawScreenQuad(10, 20, 30, 40, 0xFF00FF00);
    ASSERT_EQ(device->EndScene(), S_OK);
    ReadFrame();
    // Pixel centres sit at whole coordinates and the tolerance is 0. So the quad 10..30 by 20..40
    // must fill exactly pixels 10..29 and 20..39, and nothing one step past any edge.
    ExpectPixel(10, 20, {0, 255, 0}, 0);
    ExpectPixel(29, 39, {0, 255, 0}, 0);
    ExpectPixel(9, 20, {0, 0, 0}, 0);
    ExpectPixel(30, 20, {0, 0, 0}, 0);
    ExpectPixel(10, 19, {0, 0, 0}, 0);
    ExpectPixel(10, 40, {0, 0, 0}, 0);
}

TEST_F(GlDeviceTest, AlphaBlendedQuadMixesWithTheBackground) {
    // Every texel is white with alpha 0x80, about one half.
    Direct3DTexture* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0x80FFFFFFu; });
    ClearTo(0xFFFF0000);
    ASSERT_EQ(device->BeginScene(), S_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Alpha becomes texture alpha times vertex alpha. The colour op stays the default modulate of
    // a white texture and a white vertex.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTexture(0, texture);
    DrawScreenQuad(20, 20, 60, 60, 0xFFFFFFFF);
    DrawScreenQuad(80, 20, 120, 60, 0x80FFFFFF); // vertex alpha halves it again
    device->SetTexture(0, nullptr);
    ASSERT_EQ(device->EndScene(), S_OK);
    ReadFrame();
    // Source alpha 0x80 over red gives green and blue of 255 × 0.5 ≈ 128, while red stays 255. The
    // second quad's alpha is 0.5 × 0.5 = 0.25, giving 64.
    ExpectPixel(40, 40, {255, 128, 128});
    ExpectPixel(100, 40, {255, 64, 64});
    ExpectPixel(10, 10, {255, 0, 0});
    texture->Release();
}

TEST_F(GlDeviceTest, AlphaTestDropsFaintTexels) {
    // Left half alpha 0x04, right half 0x10; the font's test keeps alpha >= 0x08.
    Direct3DTexture* texture = MakeTexture(2, 1, D3DFMT_A8R8G8B8, 4,
                                           [](UINT x, UINT) { return x == 0 ? 0x04FFFFFFu : 0x10FFFFFFu; });
    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x08);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Point sampling keeps each half of the quad on one texel. A linear filter would blend the two
    // alphas near the middle.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTexture(0, texture);
    DrawScreenQuad(20, 20, 100, 60, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    device->EndScene();
    ReadFrame();
    // x = 40 is a quarter of the way into the quad and samples texel 0: alpha 0x04 is dropped and
    // the black stays. x = 80 samples texel 1: 0x10 passes and shows white.
    ExpectPixel(40, 40, {0, 0, 0});
    ExpectPixel(80, 40, {255, 255, 255});
    texture->Release();
}

TEST_F(GlDeviceTest, ViewportPlacesTheProjectedScene) {
    LookAtOrigin();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(kMeshFvf);
    MeshVertex square[6];
    FacingSquare(square, 0.2f);
    // The viewport is the top-right quarter, 80 by 60 from (80, 0), with the same 4:3 aspect as
    // the projection.
    D3DVIEWPORT9 viewport{kWidth / 2, 0, kWidth / 2, kHeight / 2, 0, 1};
    ASSERT_EQ(device->SetViewport(&viewport), S_OK);
    ClearTo(0xFF000000);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(MeshVertex));
    device->EndScene();
    ReadFrame();
    // The square at the origin projects to the viewport's centre (120, 30), while the full
    // target's centre and the bottom-left quarter stay black. With no diffuse in the FVF and
    // lighting off, the vertex colour is white.
    ExpectPixel(kWidth * 3 / 4, kHeight / 4, {255, 255, 255});
    ExpectPixel(kWidth / 2, kHeight / 2, {0, 0, 0});
    ExpectPixel(kWidth / 4, kHeight * 3 / 4, {0, 0, 0});
}

TEST_F(GlDeviceTest, LitTexturedMeshFollowsTheLightAndTheMaterial) {
    // The X byte is 0, but an X8R8G8B8 texture still reads as opaque white, so the colour comes
    // from the lit diffuse alone.
    Direct3DTexture* white = MakeTexture(2, 2, D3DFMT_X8R8G8B8, 4, [](UINT, UINT) { return 0x00FFFFFFu; });
    LookAtOrigin();
    D3DLIGHT9 light = WhiteLightAlong(D3DXVECTOR3(0, 0, 1));
    D3DMATERIAL9 material;
    material.Diffuse = material.Ambient = {1.0f, 0.5f, 0.25f, 1.0f};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetTexture(0, white);
    // COLORARG2 is set to the diffuse, so the default modulate gives texture × lit colour.
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(kMeshFvf);
    MeshVertex square[6];
    FacingSquare(square);

    ClearTo(0xFF000000);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(MeshVertex)), S_OK);
    device->EndScene();
    ReadFrame();
    // The light travels along +z against normals pointing to -z, so N·L is 1. The colour is the
    // material diffuse (1, 0.5, 0.25) × 255 ≈ (255, 128, 64), and ambient is 0. (2, 2) is far
    // outside the square.
    ExpectPixel(kWidth / 2, kHeight / 2, {255, 128, 64});
    ExpectPixel(2, 2, {0, 0, 0});

    // Light at 60 degrees from the normal: half the diffuse; global ambient adds material ambient.
    light.Direction = D3DXVECTOR3(std::sin(kPi / 3), 0, std::cos(kPi / 3));
    device->SetLight(0, &light);
    device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(64, 64, 64));
    ClearTo(0xFF000000);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(MeshVertex));
    device->EndScene();
    ReadFrame();
    // The diffuse term is cos 60° = 0.5 of (255, 128, 64), giving (128, 64, 32). The ambient term
    // is 64/255 ≈ 0.25 of the material ambient, giving (64, 32, 16). Their sum is the expected
    // colour.
    ExpectPixel(kWidth / 2, kHeight / 2, {128 + 64, 64 + 32, 32 + 16});
    device->SetTexture(0, nullptr);
    white->Release();
}

TEST_F(GlDeviceTest, TextureCoordinatesRunLeftToRightAndTopToBottom) {
    // Texel (x, y) takes colours[y * 2 + x]: red top-left, green top-right, blue bottom-left,
    // white bottom-right.
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Direct3DTexture* texture =
        MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [&](UINT x, UINT y) { return colours[y * 2 + x]; });
    LookAtOrigin();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, texture);
    device->SetFVF(kMeshFvf);
    MeshVertex square[6];
    FacingSquare(square);
    ClearTo(0xFF000000);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(MeshVertex));
    device->EndScene();
    ReadFrame();
    const UINT cx = kWidth / 2, cy = kHeight / 2;
    // Points 10 pixels from the centre of a square about 58 pixels wide each fall in one texel's
    // quarter. With D3D9's default point filtering each quarter is one flat colour. Red at
    // top-left shows u runs right and v runs down, with no vertical flip of the rows.
    ExpectPixel(cx - 10, cy - 10, {255, 0, 0});
    ExpectPixel(cx + 10, cy - 10, {0, 255, 0});
    ExpectPixel(cx - 10, cy + 10, {0, 0, 255});
    ExpectPixel(cx + 10, cy + 10, {255, 255, 255});
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, CullModesUseClockwiseFrontFaces) {
    // With y pointing down, (20,20) → (60,20) → (20,60) turns clockwise on screen. counter swaps
    // the last two vertices to reverse the winding. (30, 30) lies inside both triangles.
    ScreenVertex clockwise[3] = {
        {20, 20, 0, 1, 0xFFFFFFFF, 0, 0}, {60, 20, 0, 1, 0xFFFFFFFF, 0, 0}, {20, 60, 0, 1, 0xFFFFFFFF, 0, 0}};
    ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    for (const ScreenVertex* triangle : {counter, clockwise}) {
        for (DWORD cull : {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE}) {
            ClearTo(0xFF000000);
            device->BeginScene();
            device->SetRenderState(D3DRS_CULLMODE, cull);
            device->SetFVF(kScreenFvf);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
            device->EndScene();
            ReadFrame();
            const bool isClockwise = triangle == clockwise;
            // D3DCULL_CCW removes counter-clockwise faces and D3DCULL_CW removes clockwise ones.
            // So a triangle is drawn when culling is off or when the mode names the other winding.
            const bool drawn = cull == D3DCULL_NONE || (cull == D3DCULL_CCW) == isClockwise;
            ExpectPixel(30, 30, drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        }
    }
}

TEST_F(GlDeviceTest, DepthTestKeepsTheNearerSurface) {
    ClearTo(0xFF000000);
    device->BeginScene();
    // Green at z 0.2 is drawn before red at 0.8. In the overlap the depth test rejects the farther
    // red, so (60, 60) stays green, while (90, 90) is covered only by red.
    DrawScreenQuad(20, 20, 80, 80, 0xFF00FF00, 0.2f);
    DrawScreenQuad(50, 50, 110, 110, 0xFFFF0000, 0.8f);
    // With depth testing off, the later draw wins whatever its z: white at 1.0 covers blue at 0.9
    // at (130, 20).
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawScreenQuad(100, 10, 140, 40, 0xFF0000FF, 0.9f);
    DrawScreenQuad(120, 10, 150, 40, 0xFFFFFFFF, 1.0f);
    device->EndScene();
    ReadFrame();
    ExpectPixel(60, 60, {0, 255, 0});
    ExpectPixel(90, 90, {255, 0, 0});
    ExpectPixel(130, 20, {255, 255, 255});
}

TEST_F(GlDeviceTest, WireframeDrawsEdgesOnly) {
    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawScreenQuad(20, 20, 100, 80, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->EndScene();
    ReadFrame();
    // A line may land one pixel off its exact coordinate, so each edge is looked for within one
    // pixel on either side.
    auto lit = [&](UINT x, UINT y) { return Pixel(x, y).r > 200; };
    EXPECT_TRUE(lit(60, 20) || lit(60, 21) || lit(60, 19)) << "top edge";
    EXPECT_TRUE(lit(20, 50) || lit(21, 50) || lit(19, 50)) << "left edge";
    // Wireframe also draws the strip's shared diagonal from (100, 20) to (20, 80). (80, 30) and
    // (40, 70) lie about 4 pixels from that diagonal and further from every edge.
    ExpectPixel(80, 30, {0, 0, 0});
    ExpectPixel(40, 70, {0, 0, 0});
}

TEST_F(GlDeviceTest, TextureFormatsDecodeTheirBits) {
    struct Case {
        D3DFORMAT format;
        UINT bytes;
        std::uint32_t texel;
        Rgb want;
    };
    // A4R4G4B4 0xF84C has nibbles A F, R 8, G 4, B C, widened to 0x88, 0x44, 0xCC. R5G6B5 with
    // full red and green is yellow. A1R5G5B5 with the alpha bit and full blue is opaque blue. L8
    // 0x80 is a mid grey.
    const Case cases[] = {
        {D3DFMT_A4R4G4B4, 2, 0xF84C, {0x88, 0x44, 0xCC}},
        {D3DFMT_R5G6B5, 2, 0xF800 | (0x3F << 5), {255, 255, 0}},
        {D3DFMT_A1R5G5B5, 2, 0x8000 | 0x1F, {0, 0, 255}},
        {D3DFMT_L8, 1, 0x80, {128, 128, 128}},
        {D3DFMT_X8R8G8B8, 4, 0x00336699, {0x33, 0x66, 0x99}},
    };
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Colour and alpha both come from the texture alone while blending is on. A format whose alpha
    // decoded as 0 would leave the black clear showing, and X8R8G8B8 must count as opaque although
    // its top byte is 0.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const Case& c : cases) {
        Direct3DTexture* texture = MakeTexture(2, 2, c.format, c.bytes, [&](UINT, UINT) { return c.texel; });
        ClearTo(0xFF000000);
        device->BeginScene();
        device->SetTexture(0, texture);
        DrawScreenQuad(10, 10, 50, 50, 0xFFFFFFFF);
        device->EndScene();
        ReadFrame();
        // A tolerance of 8 covers the rounding of 4- and 5-bit channels to 8 bits.
        ExpectPixel(30, 30, c.want, 8);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GlDeviceTest, StateBlocksRestoreTheCallersStates) {
    Direct3DTexture* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFF0000FFu; });
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Direct3DStateBlock* saved = nullptr;
    Direct3DStateBlock* draw = nullptr;
    // Both blocks record the same two calls. Recording does not change the live state, which is
    // why the second quad below still draws without a texture.
    for (Direct3DStateBlock** block : {&saved, &draw}) {
        device->BeginStateBlock();
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->EndStateBlock(block);
    }
    ClearTo(0xFF000000);
    device->BeginScene();
    // Capture refreshes saved with the current values of the states it recorded: the unbound
    // texture and the default colour op. draw keeps the values it recorded.
    saved->Capture();
    draw->Apply();
    DrawScreenQuad(10, 10, 50, 50, 0xFF00FF00); // texture only: blue
    saved->Apply();
    DrawScreenQuad(60, 10, 100, 50, 0xFF00FF00); // no texture, modulate: the vertex green
    device->EndScene();
    ReadFrame();
    ExpectPixel(30, 30, {0, 0, 255});
    ExpectPixel(80, 30, {0, 255, 0});
    saved->Release();
    draw->Release();
    texture->Release();
}

TEST_F(GlDeviceTest, StageWithoutItsTextureLeavesTheDiffuseColour) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // SELECTARG1 keeps its default argument, the texture, while stage 0 has none bound, and the
    // quad still shows its vertex green.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ClearTo(0xFF000000);
    device->BeginScene();
    DrawScreenQuad(10, 10, 50, 50, 0xFF00FF00);
    device->EndScene();
    ReadFrame();
    ExpectPixel(30, 30, {0, 255, 0});
}

TEST_F(GlDeviceTest, FillingAnotherTextureKeepsTheBoundOne) {
    Direct3DTexture* bound = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFF00FF00u; });
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, bound);
    ClearTo(0xFF000000);
    device->BeginScene();
    DrawScreenQuad(10, 10, 50, 50, 0xFFFFFFFF);
    // Creating and filling another texture inside the scene must not change what stage 0 samples,
    // so the second quad still shows the bound green.
    Direct3DTexture* other = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFF0000u; });
    DrawScreenQuad(60, 10, 100, 50, 0xFFFFFFFF);
    device->EndScene();
    ReadFrame();
    ExpectPixel(30, 30, {0, 255, 0});
    ExpectPixel(80, 30, {0, 255, 0});
    device->SetTexture(0, nullptr);
    bound->Release();
    other->Release();
}

TEST_F(GlDeviceTest, TexturesUploadWhenDrawnWithoutDisturbingTheOtherStages) {
    // Both textures reach GL with the draw that first uses them, red on stage 0, white on stage 1.
    Direct3DTexture* red = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFF0000u; });
    Direct3DTexture* white = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFFFFFFu; });
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Stage 1 modulates stage 0's colour by a white texture, so red stays red only if each stage
    // samples its own texture.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetTexture(0, red);
    device->SetTexture(1, white);
    DrawScreenQuad(10, 10, 50, 50, 0xFFFFFFFF);
    // Filled again after a draw: the next draw shows the new texels, the earlier one keeps the old.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(red->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < 2; ++y) {
        for (UINT x = 0; x < 2; ++x) {
            const std::uint32_t green = 0xFF00FF00u;
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &green, 4);
        }
    }
    ASSERT_EQ(red->UnlockRect(0), S_OK);
    DrawScreenQuad(60, 10, 100, 50, 0xFFFFFFFF);
    device->EndScene();
    ReadFrame();
    // Each draw shows the texels as they were when it was issued: red for the first quad, the
    // refilled green for the second.
    ExpectPixel(30, 30, {255, 0, 0});
    ExpectPixel(80, 30, {0, 255, 0});
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    red->Release();
    white->Release();
}

TEST_F(GlDeviceTest, ManagedTexelsLiveInGlAndComeBackWhenLocked) {
    struct Case {
        D3DFORMAT format;
        UINT bytes;
        std::uint32_t texel;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 4, 0x80336699}, {D3DFMT_A4R4G4B4, 2, 0xF84C}, {D3DFMT_R5G6B5, 2, 0xA5E3},
        {D3DFMT_A1R5G5B5, 2, 0x801F},     {D3DFMT_L8, 1, 0x80},         {D3DFMT_A8L8, 2, 0x40C0},
    };
    // A texture on the second stage leaves that unit active: reading back must still find ours.
    Direct3DTexture* second = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFFFFFFu; });
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    for (const Case& c : cases) {
        // Off-diagonal texels get the base value plus 1, so swapped or transposed texels read back
        // differently.
        const auto texel = [&](UINT x, UINT y) { return c.texel + (x == y ? 0 : 1); };
        // A width of 3 gives rows of 3, 6 or 12 bytes, and rows that are not a multiple of four
        // bytes must still come back in place.
        Direct3DTexture* texture = MakeTexture(3, 2, c.format, c.bytes, texel);
        // Level(0) exposes the memory copy of the texels. It is present before the first draw and
        // gone once the draw has put the texels into GL.
        const MemorySurface* level = static_cast<MemoryTexture*>(texture)->Level(0);
        EXPECT_NE(level->Bits(), nullptr) << "nothing is uploaded before the texture is drawn";
        ClearTo(0xFF000000);
        device->BeginScene();
        device->SetTexture(0, texture);
        device->SetTexture(1, second);
        DrawScreenQuad(10, 10, 50, 50, 0xFFFFFFFF);
        device->EndScene();
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
        EXPECT_EQ(level->Bits(), nullptr) << "the memory copy stays after the upload, format " << c.format;

        D3DLOCKED_RECT locked;
        // A read-only lock brings the texels back from GL in the format's own bit layout, compared
        // exactly below.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        for (UINT y = 0; y < 2; ++y) {
            for (UINT x = 0; x < 3; ++x) {
                std::uint32_t got = 0;
                std::memcpy(&got,
                            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytes,
                            c.bytes);
                EXPECT_EQ(got, texel(x, y)) << "texel " << x << "," << y << " of format " << c.format;
            }
        }
        ASSERT_EQ(texture->UnlockRect(0), S_OK);
        texture->Release();
    }
    second->Release();
}

TEST_F(GlDeviceTest, IndexedBlendingMovesVerticesByTheirBones) {
    // Skinned vertices: position, three weights, four byte indices, normal, uv.
    struct SkinVertex {
        float x, y, z, w0, w1, w2;
        std::uint32_t indices;
        float nx, ny, nz, u, v;
    };
    LookAtOrigin();
    D3DXMATRIX bone0, bone1;
    D3DXMatrixIdentity(&bone0);
    D3DXMatrixTranslation(&bone1, 1.5f, 0, 0);
    // Matrix slot 0 is the identity and slot 1 shifts by +1.5 in x. With indexed blending each
    // vertex picks its slots by its index bytes.
    device->SetTransform(D3DTS_WORLDMATRIX(0), &bone0);
    device->SetTransform(D3DTS_WORLDMATRIX(1), &bone1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const float h = 0.3f;
    const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    SkinVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // Weight 1 on matrix index 1 (the second index byte is 0 and gets weight 1 - 1 = 0).
        vertices[i] = {corners[i][0], corners[i][1], 0, 1, 0, 0, 0x00000001u, 0, 0, -1, 0, 0};
    }
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Direct3DVertexBuffer* vb = nullptr;
    Direct3DIndexBuffer* ib = nullptr;
    // 0x111C is the 48-byte XYZB4 | LASTBETA_UBYTE4 | NORMAL | TEX1 layout that SkinVertex
    // matches.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0x111C, D3DPOOL_DEFAULT, &vb, nullptr), S_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
              S_OK);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();

    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    device->SetStreamSource(0, vb, 0, sizeof(SkinVertex));
    device->SetFVF(0x111C);
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL)
        << "index 3 lies outside the three vertices named";
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    device->EndScene();
    ReadFrame();
    // 1.5 units at distance 5 with a 45-degree lens: 1.5 / (5 tan 22.5°) of half the height.
    const UINT shifted = kWidth / 2 + UINT(1.5f / (5 * std::tan(kPi / 8)) * kHeight / 2);
    // The shift puts the square near x = 80 + 0.72 × 60 ≈ 123. The centre is black because the
    // 0.3-unit square, about 9 pixels each side of its middle, moved wholly off it.
    ExpectPixel(shifted, kHeight / 2, {255, 255, 255});
    ExpectPixel(kWidth / 2, kHeight / 2, {0, 0, 0});
    // Stream and index bindings are cleared before the buffers are released, so the device holds
    // no binding to them.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, BufferDrawsHonourBaseVertexAndIndexWidth) {
    ScreenVertex vertices[8];
    ScreenQuad(vertices, 0, 0, 1, 1, 0);                   // unused, skipped by the base vertex
    ScreenQuad(vertices + 4, 30, 30, 70, 70, 0xFFFFFF00u); // the quad drawn
    // The 32-bit indices 0..3 are relative to base vertex 4, so they name the second quad:
    // triangles tl, tr, bl and bl, tr, br.
    const std::uint32_t wide[6] = {0, 1, 2, 2, 1, 3};
    Direct3DVertexBuffer* vb = nullptr;
    Direct3DIndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED,
                                         &vb, nullptr),
              S_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof wide, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, wide, sizeof wide);
    ib->Unlock();
    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    // Base vertex 4, MinIndex 0, four vertices and start index 0: two triangles use all six
    // indices. Three triangles would need nine.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), S_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 3), D3DERR_INVALIDCALL)
        << "more indices than the buffer holds";
    device->EndScene();
    ReadFrame();
    // 0xFFFFFF00 is opaque yellow.
    ExpectPixel(50, 50, {255, 255, 0});
    ExpectPixel(0, 0, {0, 0, 0});
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, ResetResizesAfterDefaultPoolResourcesAreReleased) {
    Direct3DVertexBuffer* buffer = nullptr;
    // A default-pool buffer: while the caller still holds it, Reset is refused.
    ASSERT_EQ(device->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                         &buffer, nullptr),
              S_OK);
    Direct3DTexture* managed = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFF00FFu; });
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 200;
    params.BackBufferHeight = 100;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // A refused Reset leaves the device waiting for a reset, as TestCooperativeLevel reports.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    buffer->Release();
    ASSERT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    Direct3DSurface* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(backBuffer->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, 200u);
    EXPECT_EQ(desc.Height, 100u);
    D3DLOCKED_RECT locked;
    // The back buffer cannot be locked under these parameters.
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    backBuffer->Release();

    // The managed texture survived the reset and still draws.
    ClearTo(0xFF000000);
    device->BeginScene();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, managed);
    // (199, 99) is the new bottom-right pixel, outside the old 160 by 120 size, so it shows the
    // back buffer has the new size. Its magenta 0xFFFF00FF comes from the managed texture that
    // outlived the reset.
    DrawScreenQuad(150, 50, 200, 100, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    device->EndScene();
    ReadFrame();
    EXPECT_EQ(frameWidth, 200u);
    ExpectPixel(199, 99, {255, 0, 255});
    managed->Release();

    params.BackBufferWidth = params.BackBufferHeight = 0; // the window's drawable size
    ASSERT_EQ(device->Reset(&params), S_OK);
    // Reset writes the size it chose back into params.
    EXPECT_EQ(params.BackBufferWidth, kWidth);
    EXPECT_EQ(params.BackBufferHeight, kHeight);
}

TEST_F(GlDeviceTest, ResetUnbindsDefaultPoolResourcesHeldOnlyByTheDevice) {
    Direct3DVertexBuffer* vb = nullptr;
    Direct3DIndexBuffer* ib = nullptr;
    Direct3DTexture* texture = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_DEFAULT, &vb, nullptr),
              S_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
        S_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), S_OK);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    device->SetTexture(0, texture);
    D3DPRESENT_PARAMETERS params = HeadlessGlDevice::Parameters(kWidth, kHeight);

    // Still held by the caller: the reset fails.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device->SetIndices(ib);
    device->SetTexture(0, texture);

    // Only the device's bindings are left: the reset drops them and succeeds.
    vb->Release();
    ib->Release();
    texture->Release();
    ASSERT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    // bound starts as the old pointer, so the check proves GetTexture wrote null into it.
    Direct3DTexture* bound = texture;
    ASSERT_EQ(device->GetTexture(0, &bound), S_OK);
    EXPECT_EQ(bound, nullptr);

    ClearTo(0xFF000000);
    device->BeginScene();
    // No texture is bound, so the default modulate gives the vertex green.
    DrawScreenQuad(0, 0, 20, 20, 0xFF00FF00);
    device->EndScene();
    ReadFrame();
    ExpectPixel(10, 10, {0, 255, 0});
}

TEST_F(GlDeviceTest, ReleasingTheDeviceWithBoundResourcesFreesThem) {
    Direct3DVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_DEFAULT, &vb, nullptr),
              S_OK);
    Direct3DTexture* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFFFFFFFFu; });
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    // The texture is bound on two stages and the buffer on stream 0. After the caller's references
    // go, releasing the device must drop those bindings too and reach 0.
    device->SetTexture(0, texture);
    device->SetTexture(1, texture);
    vb->Release();
    texture->Release();
    EXPECT_EQ(headless.ReleaseDevice(), 0u);
    // Nulled so that TearDown does not release the device again.
    device = nullptr;
}

TEST_F(GlDeviceTest, LostDeviceRefusesToPresentUntilReset) {
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    device->SimulateDeviceLost();
    // After the loss Present fails. The first TestCooperativeLevel reports the loss and the next
    // one reports that Reset may now be called.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Only the interval is set in params, and the reset restores presenting.
    ASSERT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(GlDeviceTest, DefaultIntervalPacesToTheRefreshRate) {
    D3DCAPS9 caps;
    // The caps offer interval one but not immediate.
    ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
    EXPECT_EQ(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE, 0u);
    Create(D3DPRESENT_INTERVAL_DEFAULT);
    // One untimed present first lines up with a refresh, so the five timed ones measure whole
    // periods.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five refreshes at 60 Hz take about 83 ms. The 0.9 factor allows for timer slack, giving a
    // floor of 75 ms.
    EXPECT_GE(seconds, 5 / 60.0 * 0.9) << "five presents at the refresh rate (60 Hz when unknown)";
}

TEST_F(GlDeviceTest, CallsOutsideTheRulesFail) {
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 10, 10, 0xFFFFFFFF);
    device->SetFVF(kScreenFvf);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL)
        << "outside BeginScene/EndScene";
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
    // An FVF of 0 has no position and cannot be drawn.
    device->SetFVF(0);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream source";
    device->EndScene();
    Direct3DTexture* texture = nullptr;
    // DXT1 is refused for textures, and the out pointer stays null.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    Direct3DSurface* surface = nullptr;
    // A scratch R5G6B5 surface can be created, but the cursor accepts only A8R8G8B8.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_R5G6B5, D3DPOOL_SCRATCH, &surface, nullptr),
              S_OK);
    EXPECT_EQ(device->SetCursorProperties(0, 0, surface), D3DERR_INVALIDCALL) << "cursor must be A8R8G8B8";
    surface->Release();
    // ShowCursor returns the previous visibility: hidden at first, then shown after the TRUE call.
    EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
    EXPECT_EQ(device->ShowCursor(FALSE), TRUE);
}

TEST_F(GlDeviceTest, SceneWithMeshBlendedQuadHudAndWireframeBox) {
    // A lit, textured square in the middle; a half-transparent quad over its left part; two HUD
    // quads in the corners; a wireframe box drawn as the node bounds are.
    Direct3DTexture* orange = MakeTexture(4, 4, D3DFMT_X8R8G8B8, 4, [](UINT, UINT) { return 0x00FF8000u; });
    Direct3DTexture* hud = MakeTexture(4, 4, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0xFF00FFFFu; });
    // Blue with alpha 0x80, for the half-transparent glass quad.
    Direct3DTexture* glass = MakeTexture(4, 4, D3DFMT_A8R8G8B8, 4, [](UINT, UINT) { return 0x800000FFu; });
    LookAtOrigin();
    WhiteLightAlong(D3DXVECTOR3(0, 0, 1));
    D3DMATERIAL9 material;
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    // Ambient 0x0F ≈ 0.06 is added to the full light, so the lit colour clamps at 1 and the mesh
    // shows the plain texture colour.
    device->SetRenderState(D3DRS_AMBIENT, 0x000F0F0F);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // The X8R8G8B8 texture counts as opaque, so the mesh's alpha is the material's 1.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    ClearTo(0xFF000000);
    ASSERT_EQ(device->BeginScene(), S_OK);
    MeshVertex square[6];
    // The 0.8 square spans about 80 ± 23 by 60 ± 23 pixels, so (60, 60) lies inside both the mesh
    // and the glass quad.
    FacingSquare(square, 0.8f);
    device->SetTexture(0, orange);
    device->SetFVF(kMeshFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(MeshVertex)), S_OK);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, glass);
    // Pretransformed quads are not lit even though lighting is still on. Half blue over orange
    // gives (0.5 × 255, 0.5 × 128, 0.5 × 255) ≈ (128, 64, 127).
    DrawScreenQuad(40, 40, 80, 80, 0xFFFFFFFF);
    device->SetTexture(0, hud);
    DrawScreenQuad(0, 0, 24, 12, 0xFFFFFFFF);
    DrawScreenQuad(kWidth - 24, kHeight - 12, float(kWidth), float(kHeight), 0xFFFFFFFF);

    const ColourVertex box[8] = {{-1.5f, 1, -1, 0xFF00FF00}, {1.5f, 1, -1, 0xFF00FF00},
                                 {1.5f, -1, -1, 0xFF00FF00}, {-1.5f, -1, -1, 0xFF00FF00},
                                 {-1.5f, 1, 1, 0xFF00FF00},  {1.5f, 1, 1, 0xFF00FF00},
                                 {1.5f, -1, 1, 0xFF00FF00},  {-1.5f, -1, 1, 0xFF00FF00}};
    // Each face is two triangles. The z = -1 face's 0, 1, 2 runs top-left, top-right,
    // bottom-right, clockwise as seen from the camera.
    const std::uint16_t boxIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 3, 7, 0, 7, 4,
                                          1, 5, 6, 1, 6, 2, 3, 2, 6, 3, 6, 7, 0, 4, 5, 0, 5, 1};
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    // With the texture unbound and lighting off, the lines keep their vertex green.
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 12, boxIndices, D3DFMT_INDEX16, box,
                                             sizeof(ColourVertex)),
              S_OK);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    ASSERT_EQ(device->EndScene(), S_OK);
    ReadFrame();
    std::string message;
    // Left in the test folder for people to look at.
    EXPECT_TRUE(scratch::ReplaceFile("gl_device_scene.png", [&](const std::string& path) {
        // The callback's result tells whether the file was written, and message carries the reason
        // when it was not.
        return WritePngFile(path.c_str(), frame, kWidth, kHeight, &message) == S_OK;
    })) << message;

    ExpectPixel(100, 60, {255, 128, 0}, 4); // lit mesh: texture × (light + 0x0F ambient) saturates
    ExpectPixel(60, 60, {128, 64, 127}, 4); // blue glass over the mesh
    ExpectPixel(4, 4, {0, 255, 255});       // HUD quads
    ExpectPixel(kWidth - 4, kHeight - 4, {0, 255, 255});
    ExpectPixel(30, 110, {0, 0, 0}); // nothing drawn there
    // Back faces are culled in wireframe too: the front face (z = -1, 4 units away) shows, its
    // right edge at x = 1.5 / (4 tan 22.5°) of half the height from the centre.
    const int edge = int(kWidth / 2 + 1.5f / (4 * std::tan(kPi / 8)) * kHeight / 2);
    // The edge lands near x = 80 + 1.5 / 1.66 × 60 ≈ 134. Five pixels are searched for a line that
    // may sit a pixel or two off.
    bool boxEdge = false;
    for (int dx = -2; dx <= 2; ++dx) {
        boxEdge = boxEdge || Pixel(UINT(edge + dx), kHeight / 2).g > 200;
    }
    EXPECT_TRUE(boxEdge) << "wireframe edge near x = " << edge;
    ExpectPixel(kWidth / 2 + 40, kHeight / 2 + 10, {0, 0, 0}); // inside the box, beside the mesh

    orange->Release();
    hud->Release();
    glass->Release();
}
