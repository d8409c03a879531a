/*
 * Tests GameOptions::Parse on command lines: the defaults, every accepted option, and the exact
 * message for each wrong line. The Parse helper puts a program name in front, since Parse takes
 * argc and argv with the name first. A rejected line must return false and leave a message naming
 * the option and the bad value.
 */
#include "game/GameOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// args is taken by value, so inserting the name leaves the caller's list alone.
bool Parse(std::vector<const char*> args, GameOptions* options, std::string* message) {
    args.insert(args.begin(), "olmadra");
    return options->Parse(static_cast<int>(args.size()), args.data(), message);
}

} // namespace

TEST(GameOptionsTest, NoOptionsRunTheGameAsAPlayerStartsIt) {
    GameOptions options;
    std::string message;
    ASSERT_TRUE(Parse({}, &options, &message));
    EXPECT_EQ(options.frames, 0);
    EXPECT_FALSE(options.unpaced);
    EXPECT_TRUE(options.screenshot.empty());
}

TEST(GameOptionsTest, EveryOptionIsRead) {
    GameOptions options;
    std::string message;
    ASSERT_TRUE(
        Parse({"--frames", "120", "--present", "immediate", "--screenshot", "shot.png"}, &options, &message))
        << message;
    EXPECT_EQ(options.frames, 120);
    // "--present immediate" shows up as unpaced.
    EXPECT_TRUE(options.unpaced);
    EXPECT_EQ(options.screenshot, "shot.png");
}

TEST(GameOptionsTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--fast"}, "unknown option --fast"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a positive number of frames, not 0"},
        {{"--frames", "12x"}, "--frames needs a positive number of frames, not 12x"},
        {{"--present", "vsync"}, "--present knows only immediate, not vsync"},
        {{"--screenshot"}, "--screenshot needs a value"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string message;
        // The returned message must equal the expected text exactly.
        EXPECT_FALSE(Parse(c.args, &options, &message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

TEST(GameOptionsTest, ReplayAndScreenshotOptionsAreRead) {
    GameOptions options;
    std::string message;
    // --screenshot-every takes two values, a frame count and a folder, and --help only sets a
    // flag.
    ASSERT_TRUE(
        Parse({"--play", "demo.txt", "--record", "out.txt", "--screenshot-every", "30", "shots", "--help"},
              &options, &message))
        << message;
    EXPECT_EQ(options.play, "demo.txt");
    EXPECT_EQ(options.record, "out.txt");
    EXPECT_EQ(options.screenshotEvery, 30);
    EXPECT_EQ(options.screenshotDir, "shots");
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.FixedFrameTime());
    // A default GameOptions keeps the clock's frame time, while the options above make it fixed.
    EXPECT_FALSE(GameOptions().FixedFrameTime()) << "a player's run keeps the clock's frame time";

    const struct {
        std::vector<const char*> args;
        const char* message;
    } bad[] = {
        {{"--play"}, "--play needs a value"},
        {{"--record"}, "--record needs a value"},
        {{"--screenshot-every", "5"}, "--screenshot-every needs two values"},
        {{"--screenshot-every", "0", "dir"}, "--screenshot-every needs a positive number of frames, not 0"},
    };
    for (const auto& c : bad) {
        GameOptions rejected;
        // message is reused across cases, so each failing Parse must write the full text.
        EXPECT_FALSE(Parse(c.args, &rejected, &message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}
