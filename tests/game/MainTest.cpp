// The olmadra executable end to end: command line, played and recorded input files, the result
// line. Each run is a separate headless process on the generated media.
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct RunOutput {
    // Stays -1 unless the shell exited normally; runGame leaves it there when WIFEXITED is false,
    // for example when the process was killed by a signal.
    int exitCode = -1;
    std::string out; ///< stdout
    std::string err; ///< stderr
};

std::string readFile(const fs::path& path) {
    // Slurps the whole file through its stream buffer, so the output files are read in full
    // whatever their line structure.
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Runs the game in the media folder, headless and unpaced, with the arguments.
RunOutput runGame(const std::string& arguments) {
    const fs::path out = scratch::Path("stdout.txt");
    const fs::path err = scratch::Path("stderr.txt");
    // The command enters the media folder so the game finds its files by relative paths, and uses
    // SDL's offscreen video and dummy audio drivers so no display or sound device is needed. Both
    // output streams go to scratch files. The arguments are pasted in unquoted, so callers wrap
    // paths in single quotes themselves.
    const std::string command = "cd '" OLMADRA_MEDIA_DIR
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                std::string(OLMADRA_GAME_EXE) + "' " + arguments + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    RunOutput run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; only a normal exit is decoded and
    // anything else becomes -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

/// The last line of the text, without its line end.
std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    // Trailing line ends are dropped first, so "a\nb\n\n" yields "b" rather than an empty line.
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const std::size_t start = trimmed.rfind('\n');
    // Text with no line end left is its own last line; empty text gives an empty string.
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

fs::path writeScript(const std::string& name, const std::string& text) {
    // Writing under an existing name overwrites the earlier file, which the malformed-input loop
    // relies on.
    const fs::path path = scratch::Path(name);
    std::ofstream(path) << text;
    return path;
}

/// RED picks stone 1 and throws it off the board with a 60-frame charge; the shot passes the turn.
const char* const kRedThrowsStoneOne = "0 down 1\n"
                                       "1 up 1\n"
                                       "5 down space\n"
                                       "65 up space\n";

} // namespace

TEST(MainTest, PlayedInputEndsWithTheResultLineAndReplaysExactly) {
    // The script holds lines of the form "frame down|up key": key 1 is pressed at frame 0 and
    // released at 1, and space is held from frame 5 to 65, which is the 60-frame charge.
    const fs::path script = writeScript("shot.txt", kRedThrowsStoneOne);
    const fs::path recording = scratch::Path("recording.txt");
    // 250 frames leaves the shot released at frame 65 enough time to knock the stone off the board
    // before the result line is printed.
    const RunOutput played = runGame("--frames 250 --present immediate --play '" + script.string() +
                                     "' --record '" + recording.string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string line = lastLine(played.out);
    std::smatch fields;
    // The result line must match as a whole. Only the 16 lowercase hex digits of the hash may
    // vary, and they are captured so the replay can be compared against them.
    ASSERT_TRUE(std::regex_match(
        line, fields, std::regex("frames 250 winner none red_down 1 blue_down 0 hash ([0-9a-f]{16})")))
        << line;
    // The recording must reproduce the played script byte for byte, including frame numbers and
    // the trailing newline.
    EXPECT_EQ(readFile(recording), kRedThrowsStoneOne);

    // The replay reads the recording alone, with nothing recorded this time. An equal result line,
    // hash included, shows the run is deterministic.
    const RunOutput replayed =
        runGame("--frames 250 --present immediate --play '" + recording.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(lastLine(replayed.out), line) << "same input, same frames: same poses";
}

TEST(MainTest, MalformedInputFilesStopBeforeTheGameStarts) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 down 1\n\n-3 up 1\n", "line 3: bad frame number '-3'"},
        {"# aim\n4 jump 1\n", "line 2: unknown message 'jump'"},
        {"9 down 1\n8 up 1\n", "line 2: frame 8 comes after frame 9 (frames never decrease)"},
        {"0 down 1\n0 move 5\n", "line 2: 'move' takes two client coordinates x and y"},
    };
    for (const auto& c : cases) {
        // Every case reuses bad.txt, so the expected error prefix is always that same path
        // followed by ": ".
        const fs::path script = writeScript("bad.txt", c.text);
        const RunOutput run = runGame("--play '" + script.string() + "'");
        EXPECT_EQ(run.exitCode, 2) << c.text;
        // The error must be prefixed by the script's path, and stdout must stay empty because
        // parsing finishes before the game starts.
        EXPECT_NE(run.err.find(script.string() + ": " + c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "the game never started: " << c.text;
    }
    // An unopenable file takes the same exit code 2, and its message carries the system's error
    // text after the path.
    const RunOutput missing = runGame("--play /nonexistent/match.txt");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot open /nonexistent/match.txt: No such file or directory"),
              std::string::npos);
}

TEST(MainTest, UnknownOptionsStopWithTheUsageAndHelpPrintsIt) {
    const RunOutput unknown = runGame("--fly");
    EXPECT_EQ(unknown.exitCode, 2);
    // rfind with position 0 is a prefix test: stderr must begin with the unknown option and
    // continue directly into the usage.
    EXPECT_EQ(unknown.err.rfind("olmadra: unknown option --fly\nusage: olmadra", 0), 0u) << unknown.err;
    EXPECT_EQ(unknown.out, "");

    const RunOutput help = runGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to stdout rather than stderr and exits with 0, not the 2 of a usage error.
    EXPECT_EQ(help.out.rfind("usage: olmadra", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--screenshot-every N DIR"), std::string::npos);
}

TEST(MainTest, NumberedScreenshotsAreWritten) {
    const fs::path folder = scratch::Path("shots");
    // With 6 frames and a shot every 3, only frames 3 and 6 are captured, named with six
    // zero-padded digits. Frame 1 must not exist.
    const RunOutput run =
        runGame("--frames 6 --present immediate --screenshot-every 3 '" + folder.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "frame-000003.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "frame-000006.png"));
    EXPECT_FALSE(fs::exists(folder / "frame-000001.png"));
    EXPECT_NE(run.out.find("screenshots: every 3 frames in " + folder.string()), std::string::npos);
}
