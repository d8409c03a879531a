/*
 * Checks that HeadlessGlDevice opens a hidden SDL window and builds a device on it whose back
 * buffer, viewport and depth state follow the present parameters given. Open must come before
 * CreateDevice. CreateDevice swaps in a new device on the same window, and ReleaseDevice drops it.
 * A failed call leaves neither a window nor a device and writes its reason into the message.
 */
#include "platform/gfx/HeadlessGlDevice.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using testing::HasSubstr;

TEST(HeadlessGlDeviceTest, OpensAHiddenWindowWithADeviceOfTheGivenSize) {
    HeadlessGlDevice headless;
    std::string message;
    ASSERT_EQ(headless.Open(96, 64, HeadlessGlDevice::Parameters(96, 64), &message), S_OK) << message;
    ASSERT_NE(headless.Window(), nullptr);
    EXPECT_NE(SDL_GetWindowFlags(headless.Window()) & SDL_WINDOW_HIDDEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(headless.Window(), &w, &h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);

    Direct3DDevice* device = headless.Device();
    ASSERT_NE(device, nullptr);
    // 0xFF00FF00 is opaque green in D3DCOLOR's ARGB order, so once the pixels are read back as
    // RGBA, the first pixel's green byte, rgba[1], is 255.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0), S_OK);
    std::vector<std::uint8_t> rgba;
    UINT width = 0, height = 0;
    ASSERT_EQ(device->ReadBackBuffer(&rgba, &width, &height), S_OK);
    EXPECT_EQ(width, 96u);
    EXPECT_EQ(height, 64u);
    EXPECT_EQ(rgba[1], 255);
    DWORD zenable = 0;
    device->GetRenderState(D3DRS_ZENABLE, &zenable);
    EXPECT_EQ(zenable, DWORD(D3DZB_TRUE)); // the usual parameters ask for a depth buffer
}

TEST(HeadlessGlDeviceTest, CreateDeviceReplacesTheDeviceOnTheSameWindow) {
    HeadlessGlDevice headless;
    std::string message;
    ASSERT_EQ(headless.Open(64, 48, HeadlessGlDevice::Parameters(64, 48), &message), S_OK) << message;
    SDL_Window* const window = headless.Window();
    // Zero sizes take the window's size, so the new device's viewport must come out as 64 by 48.
    D3DPRESENT_PARAMETERS params = HeadlessGlDevice::Parameters(0, 0); // the window's size
    ASSERT_EQ(headless.CreateDevice(params, &message), S_OK) << message;
    EXPECT_EQ(headless.Window(), window);
    D3DVIEWPORT9 viewport;
    ASSERT_EQ(headless.Device()->GetViewport(&viewport), S_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    EXPECT_EQ(headless.ReleaseDevice(), 0u);
    EXPECT_EQ(headless.Device(), nullptr);
    // A second release with no device held must also return 0.
    EXPECT_EQ(headless.ReleaseDevice(), 0u);
}

TEST(HeadlessGlDeviceTest, FailuresKeepNothingAndSayWhy) {
    HeadlessGlDevice headless;
    std::string message;
    EXPECT_EQ(headless.CreateDevice(HeadlessGlDevice::Parameters(32, 32), &message), D3DERR_INVALIDCALL);
    EXPECT_THAT(message, HasSubstr("call Open first"));

    // A back buffer no driver allows.
    EXPECT_TRUE(FAILED(headless.Open(32, 32, HeadlessGlDevice::Parameters(1u << 20, 32), &message)));
    // The back buffer asked for is 1u << 20, that is 1048576 pixels wide. The failed Open must
    // also close the window it made, so both getters return null.
    EXPECT_THAT(message, HasSubstr("larger than the driver allows"));
    EXPECT_EQ(headless.Device(), nullptr);
    EXPECT_EQ(headless.Window(), nullptr);
}
