/*
 * Checks GameOptions from command-line words to fields. Parse reads argv into fields or fails with
 * one exact message. ChosenMatch and MenusShown derive the start mode from those fields, Usage
 * gives the help text, and PrepareOutputs checks or creates the output paths on disk. Parse never
 * touches the disk, so each filesystem test parses first and prepares second. The helpers build
 * expected MatchSetup values and prepend a program name as argv[0], as main receives it.
 */
#include "game/app/GameOptions.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

/// The seats of a match: the computer's levels, and a host's port or a joined address.
MatchSetup Seats(std::optional<ComputerLevel> red, std::optional<ComputerLevel> blue,
                 const char* hostPort = nullptr, const char* join = "") {
    // host is set only when a port is given, so a null hostPort means not hosting and the empty
    // default join means not joining; e.g. Seats(nullopt, Hard) gives only the blue seat a
    // computer level.
    MatchSetup setup;
    setup.red = red;
    setup.blue = blue;
    setup.host = hostPort != nullptr;
    setup.hostPort = hostPort ? hostPort : "";
    setup.join = join;
    return setup;
}

// args is taken by value, so inserting the program name as argv[0] leaves the caller's list
// untouched and Parse sees what main would get for the same command line.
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
    EXPECT_EQ(options.maxFps, -1) << "the display sets the pace";
    EXPECT_TRUE(options.screenshot.empty());
}

TEST(GameOptionsTest, EveryOptionIsRead) {
    GameOptions options;
    std::string message;
    ASSERT_TRUE(
        Parse({"--frames", "120", "--present", "immediate", "--screenshot", "shot.png", "--max-fps", "0"},
              &options, &message))
        << message;
    EXPECT_EQ(options.frames, 120);
    // --present immediate is stored as the unpaced flag, not as text.
    EXPECT_TRUE(options.unpaced);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.maxFps, 0);

    GameOptions again;
    // --max-fps=144 shows that the joined name=value form is read as well as two separate words.
    ASSERT_TRUE(Parse({"--max-fps=144", "--frames", "5", "--frames", "7"}, &again, &message)) << message;
    EXPECT_EQ(again.maxFps, 144);
    EXPECT_EQ(again.frames, 7) << "the last of a repeated option counts";
}

TEST(GameOptionsTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Each case parses into fresh options and the message must match exactly. 12x and 60.5 show
    // that a number must be the whole argument and an integer, and the bare word shot.png is
    // reported as an unknown option rather than taken as a positional argument.
    const Case cases[] = {
        {{"--fast"}, "unknown option --fast"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a positive number of frames, not 0"},
        {{"--frames", "12x"}, "--frames needs a positive number of frames, not 12x"},
        {{"--present", "vsync"}, "--present knows only immediate, not vsync"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--max-fps"}, "--max-fps needs a value"},
        {{"--max-fps", "-1"}, "--max-fps needs a number of frames per second from 0 up, not -1"},
        {{"--max-fps", "60.5"}, "--max-fps needs a number of frames per second from 0 up, not 60.5"},
        {{"shot.png"}, "unknown option shot.png"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string message;
        EXPECT_FALSE(Parse(c.args, &options, &message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

TEST(GameOptionsTest, ReplayAndScreenshotOptionsAreRead) {
    GameOptions options;
    std::string message;
    ASSERT_TRUE(
        Parse({"--play", "demo.txt", "--record", "out.txt", "--screenshot-every", "30", "shots", "--help"},
              &options, &message))
        << message;
    EXPECT_EQ(options.play, "demo.txt");
    EXPECT_EQ(options.record, "out.txt");
    EXPECT_EQ(options.screenshotEvery, 30);
    EXPECT_EQ(options.screenshotDir, "shots");
    EXPECT_TRUE(options.help);
    // With these options FixedFrameTime is true, while default options leave it false.
    EXPECT_TRUE(options.FixedFrameTime());
    EXPECT_FALSE(GameOptions().FixedFrameTime()) << "a player's run keeps the clock's frame time";

    // --screenshot-every reads the two words after it, so a single value is an error of its own,
    // and its count must be positive as for --frames.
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
        EXPECT_FALSE(Parse(c.args, &rejected, &message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

TEST(GameOptionsTest, AModeOnTheCommandLinePreChoosesTheStartMenusAnswer) {
    // chosen is what ChosenMatch must return. nullopt leaves the choice to the start menu,
    // --two-players gives a default MatchSetup, and a bare cpu stands for ComputerLevel::Normal,
    // as the red seat in the fourth case shows.
    const struct {
        std::vector<const char*> args;
        std::optional<MatchSetup> chosen;
        bool menus; ///< the start and pause menus are shown
    } cases[] = {
        {{}, std::nullopt, true},
        {{"--two-players"}, MatchSetup{}, true},
        {{"--blue", "cpu:hard"}, Seats(std::nullopt, ComputerLevel::Hard), true},
        {{"--red", "cpu", "--blue", "random"}, Seats(ComputerLevel::Normal, ComputerLevel::Random), true},
        {{"--host", "4000"}, Seats(std::nullopt, std::nullopt, "4000"), true},
        {{"--join", "board:4000"}, Seats(std::nullopt, std::nullopt, nullptr, "board:4000"), true},
        {{"--play", "demo.txt"}, std::nullopt, false},
        {{"--record", "out.txt"}, std::nullopt, false},
        {{"--play", "demo.txt", "--menus"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        GameOptions options;
        std::string message;
        ASSERT_TRUE(Parse(c.args, &options, &message)) << message;
        // The first argument labels the failing case, since a case has no name of its own.
        EXPECT_EQ(options.ChosenMatch(), c.chosen) << (c.args.empty() ? "no options" : c.args.front());
        EXPECT_EQ(options.MenusShown(), c.menus) << (c.args.empty() ? "no options" : c.args.front());
    }
    GameOptions both;
    std::string message;
    // Any seat option together with --two-players is refused while parsing, instead of one
    // overriding the other.
    EXPECT_FALSE(Parse({"--two-players", "--blue", "cpu"}, &both, &message));
    EXPECT_EQ(message,
              "--two-players excludes --red, --blue, --host and --join: it leaves both sides to players");
}

TEST(GameOptionsTest, HelpListsEveryOptionAndTheInputFileFormat) {
    const std::string usage = GameOptions::Usage();
    // rfind from position 0 tests for a prefix: it returns 0 only when usage starts with the text.
    EXPECT_EQ(usage.rfind("usage: olmadra", 0), 0u) << usage;
    // The help must describe the input file format and the exit status as well as every option.
    for (const char* text :
         {"--play FILE", "--record FILE", "--frames N", "--present immediate", "--max-fps N",
          "--screenshot FILE.png", "--screenshot-every N DIR", "--two-players", "--menus", "--help",
          "<frame> close", "numpad0-numpad9", "frames N winner RED|BLUE|none", "Exit status"})
        EXPECT_NE(usage.find(text), std::string::npos) << text << " missing from\n" << usage;
}

TEST(GameOptionsTest, OutputsThatCannotBeWrittenAreRefusedNamingThePath) {
    // A regular file stands where a folder is needed, to provoke the not-a-folder errors;
    // scratch::Path("") is the scratch folder itself, used as a screenshot path that is a folder.
    const std::string file = scratch::Write("file.txt", "not a folder");
    const std::string underFile = file + "/r.txt";
    const std::string shotsUnderFile = file + "/shots";
    const std::string folder = scratch::Path("");
    const struct {
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {{"--record", "/nonexistent/r.txt"},
         "--record /nonexistent/r.txt: the folder /nonexistent does not exist"},
        {{"--screenshot", "/nonexistent/s.png"},
         "--screenshot /nonexistent/s.png: the folder /nonexistent does not exist"},
        {{"--record", underFile.c_str()}, "--record " + underFile + ": " + file + " is not a folder"},
        {{"--screenshot", folder.c_str()}, "--screenshot " + folder + ": it is a folder"},
        {{"--screenshot-every", "2", shotsUnderFile.c_str()},
         "--screenshot-every " + shotsUnderFile + ": cannot create the folder: Not a directory"},
    };
    for (const auto& c : cases) {
        GameOptions options;
        std::string message;
        // Parse accepts each of these paths; only PrepareOutputs looks at the disk. Its message
        // names the option and path and, for a failed folder creation, adds the system's error
        // text.
        ASSERT_TRUE(Parse(c.args, &options, &message)) << message;
        EXPECT_FALSE(options.PrepareOutputs(&message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

TEST(GameOptionsTest, WritableOutputsPassAndTheScreenshotFolderIsCreated) {
    const std::string shots = scratch::Path("new/shots");
    const std::string last = shots + "/last.png"; // in the folder --screenshot-every creates
    const std::string record = scratch::Path("r.txt");
    GameOptions options;
    std::string message;
    ASSERT_TRUE(Parse(
        {"--record", record.c_str(), "--screenshot", last.c_str(), "--screenshot-every", "2", shots.c_str()},
        &options, &message))
        << message;
    // Neither new nor new/shots exists before this call; PrepareOutputs creates both levels, and
    // the --screenshot path inside that folder still passes.
    EXPECT_TRUE(options.PrepareOutputs(&message)) << message;
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing is written before the run";
}
