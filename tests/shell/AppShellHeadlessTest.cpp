// A small application on the shell, on this machine's display and OpenGL driver (headless:
// offscreen video on Mesa): a window cleared to blue that runs a given number of frames through
// a resize, a switch to fullscreen and back, and a close by Esc.
#include "TestShell.h"

#include "platform/window/MessageQueue.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

/// The colour of the back buffer's centre pixel, as 0xRRGGBB.
std::uint32_t CentrePixel(Direct3DDevice* device) {
    // ReadBackBuffer fills rgba with four bytes per pixel, row by row; a failed read or an empty
    // buffer gives 0xFFFFFFFF, which lies outside the 0xRRGGBB range, so it can never pass as
    // blue.
    std::vector<std::uint8_t> rgba;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(device->ReadBackBuffer(&rgba, &width, &height)) || width == 0 || height == 0)
        return 0xFFFFFFFF;
    // Byte offset of the middle pixel: for a 600 by 500 buffer it is (250 * 600 + 300) * 4 =
    // 601200.
    const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
    // Only the first three bytes of the pixel are used, as red, green and blue; the fourth is
    // ignored.
    return (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2];
}

bool IsFullscreen(HWND window) {
    // A null handle, as left once the window has closed, counts as windowed without reaching SDL.
    return window && (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
}

} // namespace

TEST(AppShellHeadlessTest, BlueWindowRunsResizesSwitchesAndCloses) {
    MessageQueue::instance().clear();
    TestShell shell;
    shell.title = "Blue";
    shell.catalog.wantsDepthBuffer = true;
    // Unpaced presentation makes the device present with an immediate interval, so frames are not
    // held to the display's refresh.
    shell.unpacedPresentation = true;
    CapturedBoxes boxes;
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    ASSERT_NE(shell.device, nullptr);
    EXPECT_EQ(shell.deviceText,
              std::string("HAL (pure hw vp): ") + shell.choice.windowedAdapter->identifier.Description);

    const RECT bounds = shell.windowBounds;
    std::vector<std::uint32_t> centre;
    std::vector<UINT> backBufferWidths;
    std::vector<bool> fullscreen;
    // Each entry is recorded before the frame posts its own messages, so entry i belongs to frame
    // i + 1 and shows what earlier frames caused; entry 3 is frame 4, the first after the drag.
    shell.onFrame = [&](int frame) {
        centre.push_back(CentrePixel(shell.device));
        backBufferWidths.push_back(shell.backBufferDesc.Width);
        fullscreen.push_back(IsFullscreen(shell.window));
        switch (frame) {
        case 3: // a border drag to 640 by 480
            // The posted messages are handled by the loop after this callback returns; bracketing
            // the resize with the size-move pair makes the shell reset only once, at the end of
            // the drag.
            PostMessageA(shell.window, WM_ENTERSIZEMOVE, 0, 0);
            SetWindowPos(shell.window, nullptr, 0, 0, 640, 480, SWP_NOMOVE);
            PostMessageA(shell.window, WM_EXITSIZEMOVE, 0, 0);
            break;
        case 5:
        case 7: // Alt+Enter
            // Bit 29 of lParam marks Alt as held, which turns Enter into the screen-mode switch;
            // frame 5 enters fullscreen and frame 7 leaves it.
            PostMessageA(shell.window, WM_SYSKEYDOWN, VK_RETURN, static_cast<LPARAM>(1) << 29);
            break;
        case 9:
            PostMessageA(shell.window, WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(shell.Run(), 0);

    // Start-up restores once, the drag and both switches each add one invalidate and restore pair,
    // and the close invalidates, deletes and shuts down.
    EXPECT_EQ(shell.LifecycleLog(),
              (Log{"InitScene", "CreateDeviceResources", "RestoreDeviceResources",
                   "InvalidateDeviceResources", "RestoreDeviceResources", "InvalidateDeviceResources",
                   "RestoreDeviceResources", "InvalidateDeviceResources", "RestoreDeviceResources",
                   "InvalidateDeviceResources", "DeleteDeviceResources", "ShutdownScene"}));
    // Frame 9 posts Escape, and the loop ends before a tenth frame.
    ASSERT_EQ(centre.size(), 9u);
    for (std::uint32_t pixel : centre)
        EXPECT_EQ(pixel, 0x0000FFu);
    EXPECT_EQ(backBufferWidths[0], 600u);
    EXPECT_EQ(backBufferWidths[3], 640u) << "the back buffer follows the client size after the drag";
    EXPECT_FALSE(fullscreen[4]);
    EXPECT_TRUE(fullscreen[5]) << "frames 6 and 7 run fullscreen";
    EXPECT_TRUE(fullscreen[6]);
    EXPECT_FALSE(fullscreen[7]);
    EXPECT_EQ(backBufferWidths[5], shell.choice.fullscreenMode.Width);
    EXPECT_EQ(backBufferWidths[7], 640u) << "back to the window's size";
    // Coming back from fullscreen puts the window at the position it had before.
    EXPECT_EQ(shell.windowBounds.left, bounds.left);
    EXPECT_EQ(shell.window, nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}
