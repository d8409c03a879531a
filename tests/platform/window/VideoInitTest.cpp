/*
 * Checks that video start-up reports the offscreen driver and gives the same answer on a second
 * call. With no display variable and no driver set, it falls back to offscreen. With a driver SDL
 * cannot use, it fails with a message that names that driver and suggests
 * SDL_VIDEODRIVER=offscreen.
 */
#include "platform/window/VideoInit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(VideoInitTest, ReportsTheDriverItStarted) {
    const VideoStatus status = InitVideo();
    ASSERT_EQ(status.result, S_OK) << status.message;
    EXPECT_EQ(status.driver, "offscreen");
    EXPECT_EQ(InitVideo().driver, "offscreen") << "a second call reports the same driver";
}

TEST(VideoInitTest, NoDisplayAndNoDriverChoosesOffscreen) {
    // Each death-test body runs in a child process, so its setenv and unsetenv calls do not reach
    // the other tests; the child reports through stderr and its exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const VideoStatus status = InitVideo();
            std::fprintf(stderr, "driver=%s", status.driver.c_str());
            std::exit(status.result == S_OK ? 0 : 1);
        },
        testing::ExitedWithCode(0), "driver=offscreen");
}

TEST(VideoInitTest, UnusableDriverFailsWithAnExplanation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
            const VideoStatus status = InitVideo();
            std::fprintf(stderr, "%s", status.message.c_str());
            std::exit(status.result == S_OK ? 0 : 3);
        },
        testing::ExitedWithCode(3), "SDL_VIDEODRIVER=nosuchdriver.*set SDL_VIDEODRIVER=offscreen");
}

} // namespace
