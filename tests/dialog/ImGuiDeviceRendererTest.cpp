// ImGui draw lists drawn through the OpenGL device, read back at the pixels that matter.
#include "dialog/ImGuiDeviceRenderer.h"

#include "platform/gfx/HeadlessGlDevice.h"

#include <gtest/gtest.h>

namespace {

// These are the sizes of the back buffer and of the ImGui display; Pixel treats any other
// read-back width as a failure.
constexpr int Width = 160;
constexpr int Height = 120;

class ImGuiDeviceRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string message;
        // The message filled in by Open is printed when no headless OpenGL device can be opened.
        ASSERT_EQ(headless.Open(Width, Height, HeadlessGlDevice::Parameters(Width, Height), &message), S_OK)
            << message;
        device = headless.Device();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // With no ini file, ImGui reads and writes no settings file between tests.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(Width, Height);
        // This flag tells ImGui that the renderer honours per-command vertex offsets.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.Fonts->AddFontDefault();
        // The font atlas is built here, before the test's NewFrame.
        io.Fonts->Build();
    }
    void TearDown() override {
        if (context)
            ImGui::DestroyContext(context);
    }
    /// The back buffer's pixel at (x, y) as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        UINT w = 0;
        UINT h = 0;
        // 0xFFFFFFFF can never be a 0xRRGGBB result, so any pixel check fails when the read-back
        // fails or the width differs.
        if (FAILED(device->ReadBackBuffer(&rgba, &w, &h)) || static_cast<int>(w) != Width)
            return 0xFFFFFFFF;
        const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
        // Pixels are four bytes each in RGBA order, and alpha is dropped.
        return (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2];
    }

    HeadlessGlDevice headless;
    Direct3DDevice* device = nullptr; ///< headless's
    ImGuiContext* context = nullptr;
};

} // namespace

TEST_F(ImGuiDeviceRendererTest, DrawsClippedTrianglesAndRestoresTheDeviceStates) {
    ImGui::NewFrame();
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // The clip rectangle spans x 20 to 40, so of the red rectangle from 20 to 60 only columns 20
    // to 39 may appear.
    draw->PushClipRect(ImVec2(20, 20), ImVec2(40, 100));
    draw->AddRectFilled(ImVec2(20, 20), ImVec2(60, 60), IM_COL32(255, 0, 0, 255));
    draw->PopClipRect();
    // Green at alpha 128 over the blue clear colour should blend to about half of each.
    draw->AddRectFilled(ImVec2(100, 20), ImVec2(140, 60), IM_COL32(0, 255, 0, 128));
    ImGui::Render();

    // These states differ from what the renderer uses, and the end of the test checks that they
    // come back unchanged.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ASSERT_EQ(
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0),
        S_OK);
    ASSERT_EQ(device->BeginScene(), S_OK);
    ImGuiDeviceRenderer renderer;
    ASSERT_EQ(renderer.Render(device, ImGui::GetDrawData()), S_OK);
    ASSERT_EQ(device->EndScene(), S_OK);

    EXPECT_EQ(Pixel(20, 20), 0xFF0000u) << "top-left pixel of the rectangle";
    EXPECT_EQ(Pixel(39, 59), 0xFF0000u);
    EXPECT_EQ(Pixel(45, 40), 0x0000FFu) << "clipped away";
    EXPECT_EQ(Pixel(30, 60), 0x0000FFu) << "below the rectangle";
    EXPECT_EQ(Pixel(19, 30), 0x0000FFu);
    const std::uint32_t blended = Pixel(120, 40);
    // Green should be about 255 * 128 / 255 = 128 and blue about 255 * (1 - 128 / 255) = 127.
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 128, 2) << std::hex << blended;
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 2) << std::hex << blended;

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
    // After Render the viewport must still cover the full 160 by 120 target.
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, static_cast<DWORD>(Width));
    EXPECT_EQ(viewport.Height, static_cast<DWORD>(Height));
}
