// The list of controls over the game: F1 shows and hides it; rendered headless on Mesa and read
// back, it darkens the middle of the picture and puts the game's font on it.
#include "tests/game/GameFixture.h"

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
    EXPECT_FALSE(app->Help().Visible()) << "hidden until asked for";
    const Frame plain = Render();
    PressF1();
    ASSERT_TRUE(app->Help().Visible());
    const Frame shown = Render();

    // The middle of the picture: darker under the box, with bright glyphs on it.
    int darker = 0, brighter = 0, yellow = 0, pixels = 0;
    // The checked region covers the middle half of the rows and the middle 80% of the columns. On
    // an 800x600 frame, for example, that is rows 150 to 449 and columns 80 to 719.
    for (UINT y = shown.height / 4; y < 3 * shown.height / 4; ++y)
        for (UINT x = shown.width / 10; x < 9 * shown.width / 10; ++x) {
            const std::uint8_t* before = plain.At(x, y);
            const std::uint8_t* after = shown.At(x, y);
            const int sumBefore = before[0] + before[1] + before[2];
            const int sumAfter = after[0] + after[1] + after[2];
            ++pixels;
            // A pixel counts as darker when its RGB sum falls below half of the earlier sum. It
            // counts as brighter when the sum tops 600 and rose by more than 100. It counts as
            // yellow when red and green are high and blue is low.
            darker += sumAfter * 2 < sumBefore ? 1 : 0;
            brighter += sumAfter > 600 && sumAfter > sumBefore + 100 ? 1 : 0;
            yellow += after[0] > 200 && after[1] > 160 && after[2] < 120 ? 1 : 0;
        }
    // More than half of the region must be darkened, which only a box behind the text can do,
    // since glyphs alone would not cover that much.
    EXPECT_GT(darker, pixels / 2) << "a dark translucent box behind the text";
    EXPECT_GT(brighter, 500) << "white action texts";
    EXPECT_GT(yellow, 200) << "yellow key names";

    PressF1();
    EXPECT_FALSE(app->Help().Visible());
    const Frame hidden = Render();
    int differing = 0;
    // Every byte, alpha included, is compared with a tolerance of 8, so hiding the overlay must
    // bring back the earlier picture.
    for (std::size_t i = 0; i < hidden.rgba.size(); ++i)
        differing += std::abs(hidden.rgba[i] - plain.rgba[i]) > 8 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the picture as before";

    // Left beside the test program for people to look at.
    PressF1();
    KeepForPeople(Render(), "game_help_overlay.png");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpOverlayTest, EveryControlOfTheGameIsListedWithTheKeysAsBound) {
    // Each row is joined as "keys | action" on its own line, so a check can search for a key label
    // and its action together.
    const auto listing = [](const KeyBindings& bindings) {
        std::string all;
        for (const HelpOverlay::Row& row : HelpOverlay::Rows(bindings))
            all += row.keys + " | " + row.action + "\n";
        return all;
    };
    const std::string defaults = listing(KeyBindings());
    // Each default key label, including the gamepad rows, must appear at the start of some row.
    for (const char* keys :
         {"1 - 5", "Space", "Right drag", "Page Down", "P", "F1", "F2", "Alt+Enter", "Esc", "Alt+X", "H",
          "GAMEPAD", "Stick, D-pad", "LB, RB", "RT or A", "Y, Back", "Start"})
        EXPECT_NE(defaults.find(std::string(keys) + " | "), std::string::npos) << keys << " missing from\n"
                                                                               << defaults;
    EXPECT_NE(defaults.find("wheel: zoom"), std::string::npos);

    KeyBindings rebound;
    std::string message;
    // Bind reports a refused key through message, and the assertion shows that message.
    for (const auto& [action, key] : {std::pair{ControlAction::Select1, 'Z'},
                                      {ControlAction::Select2, 'X'},
                                      {ControlAction::Select3, 'C'},
                                      {ControlAction::Select4, 'V'},
                                      {ControlAction::Select5, 'B'},
                                      {ControlAction::Shoot, 'K'},
                                      {ControlAction::Restart, 'R'},
                                      {ControlAction::Settings, 'G'}})
        ASSERT_TRUE(rebound.Bind(action, key, &message)) << message;
    const std::string shown = listing(rebound);
    for (const char* row : {"Z X C V B | select a stone", "K | hold to charge", "R | restart after a win",
                            "G | device settings"})
        EXPECT_NE(shown.find(row), std::string::npos) << row << " missing from\n" << shown;
    // Space is no longer bound to anything after the rebinding, so no row lists it.
    EXPECT_EQ(shown.find("Space |"), std::string::npos) << shown;
    KeyBindings run;
    // The first five actions get the consecutive codes 'J' to 'N'. The expected row shows the
    // first five actions are the stone selections, and consecutive keys for them collapse to "J -
    // N".
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(run.Bind(KeyBindings::Actions()[static_cast<std::size_t>(i)], 'J' + i, &message))
            << message;
    EXPECT_NE(listing(run).find("J - N | select a stone"), std::string::npos)
        << "a run of keys reads as a range";
}

} // namespace
