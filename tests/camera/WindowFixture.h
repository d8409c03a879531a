#pragma once
// A real top-level window (SDL's offscreen driver in tests) for the camera tests that need one.
#include "platform/window/Window.h"

#include <gtest/gtest.h>

/// Creates a visible 640 by 480 window in SetUp and destroys it in TearDown; skips the test when
/// no window can be made on this machine.
class CameraWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override {
        WNDCLASSA windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "CameraTestWindow";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window =
            CreateWindowExA(WS_EX_LEFT, "CameraTestWindow", "camera test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        if (window == nullptr) {
            GTEST_SKIP() << "no window can be created here (set SDL_VIDEODRIVER=offscreen)";
        }
    }

    void TearDown() override {
        if (window != nullptr) {
            DestroyWindow(window);
        }
        UnregisterClassA("CameraTestWindow", nullptr);
    }

    HWND window = nullptr;
};
