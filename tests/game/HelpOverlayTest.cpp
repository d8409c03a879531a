// The list of controls over the game: F1 shows and hides it; rendered headless on Mesa and read
// back, it darkens the middle of the picture and puts the game's font on it.
#include "GameFixture.h"

#include "platform/gfx/ImageFile.h"

#include <cstdint>

namespace {

class HelpOverlayTest : public GameFixture {
protected:
    /// F1 pressed and released; the game does not advance, so the frames compare.
    void PressF1() {
        Post(WM_KEYDOWN, VK_F1);
        Post(WM_KEYUP, VK_F1);
        Pump();
    }
};

TEST_F(HelpOverlayTest, F1ShowsAndHidesTheControlsOverThePicture) {
    ASSERT_EQ(Start(Device::OpenGL), S_OK);
    Frames(2);
    EXPECT_FALSE(app->help.Visible()) << "hidden until asked for";
    const Frame plain = Render();
    PressF1();
    ASSERT_TRUE(app->help.Visible());
    const Frame shown = Render();

    // The middle of the picture: darker under the box, with bright glyphs on it.
    int darker = 0, brighter = 0, yellow = 0, pixels = 0;
    for (UINT y = shown.height / 4; y < 3 * shown.height / 4; ++y)
        for (UINT x = shown.width / 10; x < 9 * shown.width / 10; ++x) {
            const std::uint8_t* before = plain.At(x, y);
            const std::uint8_t* after = shown.At(x, y);
            const int sumBefore = before[0] + before[1] + before[2];
            const int sumAfter = after[0] + after[1] + after[2];
            ++pixels;
            darker += sumAfter * 2 < sumBefore ? 1 : 0;
            brighter += sumAfter > 600 && sumAfter > sumBefore + 100 ? 1 : 0;
            yellow += after[0] > 200 && after[1] > 160 && after[2] < 120 ? 1 : 0;
        }
    EXPECT_GT(darker, pixels / 2) << "a dark translucent box behind the text";
    EXPECT_GT(brighter, 500) << "white action texts";
    EXPECT_GT(yellow, 200) << "yellow key names";

    PressF1();
    EXPECT_FALSE(app->help.Visible());
    const Frame hidden = Render();
    int differing = 0;
    for (std::size_t i = 0; i < hidden.rgba.size(); ++i)
        differing += std::abs(hidden.rgba[i] - plain.rgba[i]) > 8 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the picture as before";

    // Left beside the test program for people to look at.
    PressF1();
    Frame kept = Render();
    for (std::size_t alpha = 3; alpha < kept.rgba.size(); alpha += 4)
        kept.rgba[alpha] = 0xFF;
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "game_help_overlay.png";
    std::string message;
    EXPECT_TRUE(scratch::ReplaceFile(path.string(), [&](const std::string& partial) {
        return WritePngFile(partial.c_str(), kept.rgba, kept.width, kept.height, &message) == S_OK;
    })) << message;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpOverlayTest, EveryControlOfTheGameIsListed) {
    std::string all;
    for (const HelpOverlay::Row& row : HelpOverlay::Rows())
        all += std::string(row.keys) + " | " + row.action + "\n";
    for (const char* keys :
         {"1 - 5", "Space", "Right drag", "Wheel", "Page Down", "F1", "F2", "Alt+Enter", "Esc", "Alt+X"})
        EXPECT_NE(all.find(std::string(keys) + " | "), std::string::npos) << keys << " missing from\n" << all;
}

} // namespace
