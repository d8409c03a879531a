// The Direct3D object over this machine's displays and OpenGL driver (headless: the offscreen
// video driver on Mesa).
#include "platform/adapter/Direct3D.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <string>

namespace {

/// The Direct3D object of this machine, released after each test.
class SdlDirect3DTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs when no object is created.
    void SetUp() override {
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
    }
    // direct3d is checked for null because SetUp may have failed.
    void TearDown() override {
        if (direct3d)
            direct3d->Release();
    }
    Direct3D* direct3d = nullptr;
};

} // namespace

TEST(SdlDirect3DVersionTest, RejectsOtherSdkVersions) {
    // Version 30 is refused with a null result, so there is nothing to release.
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
}

TEST_F(SdlDirect3DTest, TheDesktopModeIsAnAdapterMode) {
    ASSERT_GE(direct3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(0, &desktop), S_OK);
    EXPECT_GT(desktop.Width, 0u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    const UINT count = direct3d->GetAdapterModeCount(0, desktop.Format);
    bool found = false;
    // The loop looks for the desktop's width and height among the modes of its format. The refresh
    // rate is not compared.
    for (UINT index = 0; index < count; ++index) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(direct3d->EnumAdapterModes(0, desktop.Format, index, &mode), S_OK);
        found = found || (mode.Width == desktop.Width && mode.Height == desktop.Height);
    }
    EXPECT_TRUE(found);
    // An adapter index equal to the count is one past the last adapter and yields zero modes
    // rather than an error.
    EXPECT_EQ(direct3d->GetAdapterModeCount(direct3d->GetAdapterCount(), desktop.Format), 0u);
}

TEST_F(SdlDirect3DTest, OffersTheDriverAsHalOnly) {
    D3DCAPS9 caps{};
    ASSERT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    // Hardware transform and lighting are reported. The presentation intervals leave out
    // immediate, and only HAL answers: REF and SW report NOTAVAILABLE.
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_FALSE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);

    D3DADAPTER_IDENTIFIER9 identifier;
    ASSERT_EQ(direct3d->GetAdapterIdentifier(0, 0, &identifier), S_OK);
    // The identifier must carry a non-empty description string.
    EXPECT_GT(std::string(identifier.Description).size(), 0u);
}

TEST_F(SdlDirect3DTest, FormatsFollowTheDriver) {
    D3DDISPLAYMODE desktop{};
    direct3d->GetAdapterDisplayMode(0, &desktop);
    // Over the desktop format, only an X8R8G8B8 back buffer passes. An R5G6B5 adapter format is
    // refused even with an X8R8G8B8 back buffer.
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, desktop.Format, D3DFMT_X8R8G8B8, TRUE), S_OK);
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, desktop.Format, D3DFMT_R5G6B5, TRUE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, TRUE),
              D3DERR_NOTAVAILABLE);
    // D16 is accepted as a depth-stencil surface and D15S1 is not. D24S8 is then checked as
    // matching an X8R8G8B8 render target.
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, D3DFMT_D16),
              S_OK);
    EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, D3DFMT_D15S1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, desktop.Format, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
        S_OK);
    // No multisampling is available with the quality-level pointer left null.
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_NONE, nullptr),
              S_OK);
}

TEST_F(SdlDirect3DTest, CreatesADeviceOnAWindow) {
    // Registers a window class with the default window procedure and opens a 64x48 overlapped
    // window to serve as both focus window and device window.
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SdlDirect3DTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "SdlDirect3DTest", "test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.hDeviceWindow = window;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    Direct3DDevice* device = nullptr;
    // The device is created on that window with hardware vertex processing, then cleared to blue
    // and presented once, both of which must succeed.
    ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                     &device),
              S_OK);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    device->Release();

    // A REF request fails and leaves the out pointer null.
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_REF, window, 0, &params, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    // With neither a focus window nor a device window the call is invalid.
    params.hDeviceWindow = nullptr;
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), D3DERR_INVALIDCALL);
    // The window is destroyed only after the device on it has been released.
    DestroyWindow(window);
}
