#include "game/GameOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        EXPECT_FALSE(Parse(c.args, &options, &message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}
