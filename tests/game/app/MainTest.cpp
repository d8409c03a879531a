// The olmadra executable end to end: command line, played and recorded input files, the result
// line. Each run is a separate headless process on the generated media.
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Result of one game run. exitCode is the exit status: runGame gives -1 for any end other than a
// normal exit, and signalGame gives minus the signal number.
struct RunOutput {
    int exitCode = -1;
    std::string out; ///< stdout
    std::string err; ///< stderr
};

// Whole file as text; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Runs the game in the media folder, headless, with the arguments; environment (assignments
/// such as "SDL_VIDEODRIVER=x") comes after the headless defaults and so overrides them.
RunOutput runGame(const std::string& arguments, const std::string& environment = "") {
    const fs::path out = scratch::Path("stdout.txt");
    const fs::path err = scratch::Path("stderr.txt");
    // The command runs through the shell with paths in single quotes. The extra environment comes
    // after the headless defaults, so an assignment of the same name wins. Callers must quote
    // their own arguments that contain spaces.
    const std::string command = "cd '" OLMADRA_MEDIA_DIR
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                environment + " '" + std::string(OLMADRA_GAME_EXE) + "' " + arguments +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    RunOutput run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status; WEXITSTATUS gives the code only for a normal exit, and
    // anything else becomes -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

/// The last line of the text, without its line end.
std::string lastLine(const std::string& text) {
    // Trailing line ends are dropped first, so "a\nb\n\n" gives "b", and text without a newline is
    // returned whole.
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const std::size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

/// Starts the game like runGame, as a child process with its output in scratch files; returns
/// once the child has executed the game (or failed to).
pid_t startGame(const std::vector<std::string>& arguments) {
    const fs::path out = scratch::Path("stdout.txt");
    const fs::path err = scratch::Path("stderr.txt");
    // A close-on-exec pipe tells the parent when exec has happened. The child's write end closes
    // at exec or exit, and the parent's read then returns end of file.
    int executed[2];
    if (::pipe2(executed, O_CLOEXEC) != 0)
        return -1;
    // If fork fails, child is -1: the read below is skipped and -1 is returned, which signalGame
    // turns into an empty result.
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 127 marks a child that could not open its output files or enter the media
        // folder, as it does when execv fails.
        if (outFile < 0 || errFile < 0 || ::chdir(OLMADRA_MEDIA_DIR) != 0)
            ::_exit(127);
        ::dup2(outFile, STDOUT_FILENO);
        ::dup2(errFile, STDERR_FILENO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // argv[0] is the executable path and the array ends with a null pointer, as execv needs.
        // const_cast is needed because execv takes char* pointers.
        std::vector<char*> argv{const_cast<char*>(OLMADRA_GAME_EXE)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(OLMADRA_GAME_EXE, argv.data());
        ::_exit(127);
    }
    // The pipe's write end closes with the exec: the read sees the end of the file then.
    ::close(executed[1]);
    char ignored = 0;
    // read returns 0 once every write end is closed; it is retried only when a signal interrupts
    // it.
    while (child > 0 && ::read(executed[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(executed[0]);
    return child;
}

/// Sends the signal to the game started by startGame and waits for it to end. The exit code is
/// the negated signal number when a signal ended it.
RunOutput signalGame(pid_t child, int signal) {
    RunOutput run;
    // A failed start leaves the default RunOutput with exitCode -1.
    if (child < 0)
        return run;
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit gives its code, and an end by signal gives minus the signal number, so a game
    // killed by SIGTERM reports -15 and not 0.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = readFile(scratch::Path("stdout.txt"));
    run.err = readFile(scratch::Path("stderr.txt"));
    return run;
}

/// Starts the game, waits until the file `running` exists (the game writes it once its loop
/// runs), sends it the signal and waits for it to end.
RunOutput runGameUntilSignalled(const std::vector<std::string>& arguments, const fs::path& running,
                                int signal) {
    const pid_t child = startGame(arguments);
    int status = 0;
    // Polls every 100 ms for at most 1200 tries, about two minutes, and stops early when the file
    // appears or the child has already ended.
    for (int wait = 0;
         child > 0 && wait < 1200 && !fs::exists(running) && ::waitpid(child, &status, WNOHANG) == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return signalGame(child, signal);
}

// The temporary stream is destroyed at the end of the statement, so the file is complete when the
// path is returned.
fs::path writeScript(const std::string& name, const std::string& text) {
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

// The script doubles as the expected recording: recording a played run writes back the same events
// in the same form.
TEST(MainTest, PlayedInputEndsWithTheResultLineAndReplaysExactly) {
    const fs::path script = writeScript("shot.txt", kRedThrowsStoneOne);
    const fs::path recording = scratch::Path("recording.txt");
    const RunOutput played = runGame("--frames 250 --present immediate --play '" + script.string() +
                                     "' --record '" + recording.string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string line = lastLine(played.out);
    std::smatch fields;
    // The whole last line must match: 250 frames, no winner, one red stone down from the throw,
    // and a 16-digit hex hash of the bodies.
    ASSERT_TRUE(std::regex_match(
        line, fields, std::regex("frames 250 winner none red_down 1 blue_down 0 hash ([0-9a-f]{16})")))
        << line;
    EXPECT_EQ(readFile(recording), kRedThrowsStoneOne);

    // Playing the recording over the same number of frames must give the identical line, hash
    // included.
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
        const fs::path script = writeScript("bad.txt", c.text);
        const RunOutput run = runGame("--play '" + script.string() + "'");
        // Exit code 2 marks a bad input file, and stdout stays empty because the game never ran.
        EXPECT_EQ(run.exitCode, 2) << c.text;
        EXPECT_NE(run.err.find(script.string() + ": " + c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "the game never started: " << c.text;
    }
    const RunOutput missing = runGame("--play /nonexistent/match.txt");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot open /nonexistent/match.txt: No such file or directory"),
              std::string::npos);

    // Neither waits for data: a FIFO without a writer, an endless device.
    const std::string fifo = scratch::Path("match.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        const RunOutput run = runGame("--play '" + path + "'");
        EXPECT_EQ(run.exitCode, 2) << path;
        EXPECT_NE(run.err.find("cannot read " + path + ": not a regular file"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(MainTest, OutputPathsAreCheckedBeforeTheGameStartsAndFailedWritesFailTheRun) {
    // A regular file used as a parent folder makes the --screenshot-every folder creation fail
    // with the system's Not a directory.
    const std::string file = scratch::Write("file.txt", "not a folder");
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"--record /nonexistent/r.txt",
         "olmadra: --record /nonexistent/r.txt: the folder /nonexistent does not exist\n"},
        {"--screenshot /nonexistent/s.png",
         "olmadra: --screenshot /nonexistent/s.png: the folder /nonexistent does not exist\n"},
        {"--screenshot-every 3 '" + file + "/shots'",
         "olmadra: --screenshot-every " + file + "/shots: cannot create the folder: Not a directory\n"},
    };
    for (const auto& c : cases) {
        // Each bad output path exits with 2 and writes exactly one stderr line, prefixed with the
        // program name, before any frame is run.
        const RunOutput run = runGame("--frames 2 --present immediate " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "") << "the game never started: " << c.arguments;
    }

    const fs::path script = writeScript("press.txt", "0 down 1\n");
    // /dev/full fails every write, yet the run still plays its two frames and prints its result
    // line; only then does it exit with 1.
    const RunOutput full =
        runGame("--frames 2 --present immediate --record /dev/full --play '" + script.string() + "'");
    EXPECT_EQ(full.exitCode, 1) << "the recording could not be written";
    EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;
    EXPECT_EQ(lastLine(full.out).rfind("frames 2 winner none", 0), 0u) << full.out;

    // An unknown SDL video driver makes the start fail, and that is exit code 1, not the 2 of a
    // bad command line.
    const RunOutput noVideo = runGame("--frames 2", "SDL_VIDEODRIVER=nosuchdriver");
    EXPECT_EQ(noVideo.exitCode, 1) << "a failed start is a failed run";
    EXPECT_NE(noVideo.err.find("olmadra: the game could not start"), std::string::npos) << noVideo.err;
}

TEST(MainTest, ARunClosedWithAltXReplaysToTheSameClose) {
    // Alt goes down at frame 2 and X at frame 3, and neither is released. The run closes at frame
    // 3, and the recording holds just these two events, with no close line.
    const char* const altX = "2 down alt\n3 down x\n";
    const fs::path script = writeScript("alt-x.txt", altX);
    const fs::path recording = scratch::Path("alt-x-recording.txt");
    const RunOutput played = runGame("--frames 200 --present immediate --play '" + script.string() +
                                     "' --record '" + recording.string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string line = lastLine(played.out);
    EXPECT_EQ(line.rfind("frames 3 winner none", 0), 0u) << line;
    EXPECT_EQ(readFile(recording), altX);

    const RunOutput replayed =
        runGame("--frames 200 --present immediate --play '" + recording.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(lastLine(replayed.out), line);
}

TEST(MainTest, EscClosesAPlayedRunAndPausesOneWithMenus) {
    const struct {
        const char* options;
        const char* script;
        const char* line; ///< how the result line begins
    } cases[] = {
        // Without menus (played and recorded runs) Esc closes the window, as it always did.
        {"", "0 down 2\n1 up 2\n10 down esc\n", "frames 10 winner none"},
        // With them, Enter starts two players from the start menu and Esc pauses the match up to
        // the frame limit.
        {"--menus", "5 down enter\n6 up enter\n25 down esc\n26 up esc\n", "frames 20 winner none"},
    };
    for (const auto& c : cases) {
        const fs::path script = writeScript("esc.txt", c.script);
        const RunOutput run = runGame("--frames 60 --present immediate " + std::string(c.options) +
                                      " --play '" + script.string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lastLine(run.out).rfind(c.line, 0), 0u) << c.options << ": " << lastLine(run.out);
    }
}

TEST(MainTest, AModeOnTheCommandLineSkipsTheStartMenu) {
    const struct {
        const char* options;
        bool plays; ///< the match ticks: no start menu holds it
    } cases[] = {
        {"", false},
        {"--two-players", true},
        {"--blue cpu:easy", true},
    };
    for (const auto& c : cases) {
        // --max-fps 30 paces the 30 frames. The result line's first number counts match ticks,
        // which stay at 0 while the start menu holds the match.
        const RunOutput run = runGame("--frames 30 --max-fps 30 " + std::string(c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::smatch fields;
        const std::string line = lastLine(run.out);
        ASSERT_TRUE(std::regex_search(line, fields, std::regex("^frames ([0-9]+) "))) << line;
        EXPECT_EQ(std::stoi(fields[1].str()) > 0, c.plays) << c.options << ": " << line;
    }
}

TEST(MainTest, ARunEndedByASignalIsRecordedAndReplaysToTheSameClose) {
    const fs::path shots = scratch::Path("signal-shots");
    const fs::path recording = scratch::Path("signal-recording.txt");
    const RunOutput ended = runGameUntilSignalled(
        {"--present", "immediate", "--record", recording.string(), "--screenshot-every", "5", shots.string()},
        shots / "frame-000005.png", SIGTERM);
    ASSERT_EQ(ended.exitCode, 0) << ended.err;
    std::smatch fields;
    const std::string text = readFile(recording);
    // The signalled run records a single close event, and its result line reports the same frame
    // number.
    ASSERT_TRUE(std::regex_match(text, fields, std::regex("([0-9]+) close\n"))) << text;
    const std::string line = lastLine(ended.out);
    EXPECT_EQ(line.rfind("frames " + fields[1].str() + " winner none", 0), 0u) << line;

    const int closedAt = std::stoi(fields[1].str());
    // The frame limit lies 50 frames past the recorded close, so the replay is ended by the close
    // itself, and its line must match the signalled run's.
    const RunOutput replayed = runGame("--frames " + std::to_string(closedAt + 50) +
                                       " --present immediate --play '" + recording.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(lastLine(replayed.out), line);
}

TEST(MainTest, ASignalAtAnyMomentOfARecordedRunEndsItWithItsRecording) {
    // Counted from the exec: from before the game's libraries are loaded, through the loading of
    // the board before the window exists, to the running loop.
    const struct {
        int afterMs;
        int signal;
    } cases[] = {{10, SIGTERM}, {10, SIGINT}, {40, SIGTERM}, {120, SIGINT}, {300, SIGTERM}, {1500, SIGINT}};
    // The delays, from 10 ms to 1.5 s after exec, land the signal in different phases of start-up.
    // Each one must still end with exit code 0, a recording file and a result line.
    for (const auto& c : cases) {
        const std::string recording = scratch::Path("early-" + std::to_string(c.afterMs) + ".txt");
        const pid_t child = startGame({"--present", "immediate", "--record", recording});
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        const RunOutput ended = signalGame(child, c.signal);
        const std::string when =
            std::string(strsignal(c.signal)) + " after " + std::to_string(c.afterMs) + " ms";
        ASSERT_EQ(ended.exitCode, 0) << when << ": " << ended.err;
        ASSERT_TRUE(fs::is_regular_file(recording)) << when << ": no recording";
        const std::string text = readFile(recording);
        std::smatch fields;
        // The recording is either empty or holds a single close line, and nothing else.
        EXPECT_TRUE(std::regex_match(text, fields, std::regex("([0-9]+ close\n)?"))) << when << ": " << text;
        EXPECT_TRUE(std::regex_match(lastLine(ended.out), std::regex("frames [0-9]+ winner none .*")))
            << when << ": " << ended.out;
    }
}

TEST(MainTest, UnknownOptionsStopWithTheUsageAndHelpPrintsIt) {
    // An unknown option writes the error, then the usage, to stderr and exits with 2; --help
    // writes the usage to stdout and exits with 0.
    const RunOutput unknown = runGame("--fly");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err.rfind("olmadra: unknown option --fly\nusage: olmadra", 0), 0u) << unknown.err;
    EXPECT_EQ(unknown.out, "");

    const RunOutput help = runGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: olmadra", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--screenshot-every N DIR"), std::string::npos);
    EXPECT_NE(help.out.find("--max-fps N"), std::string::npos);
}

TEST(MainTest, NumberedScreenshotsAreWritten) {
    const fs::path folder = scratch::Path("shots");
    // Screenshots are named by frame number in six digits and taken at each multiple of 3, so
    // frames 3 and 6 have files and frame 1 has none.
    const RunOutput run =
        runGame("--frames 6 --present immediate --screenshot-every 3 '" + folder.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "frame-000003.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "frame-000006.png"));
    EXPECT_FALSE(fs::exists(folder / "frame-000001.png"));
    // The run also reports the interval and the folder on stdout.
    EXPECT_NE(run.out.find("screenshots: every 3 frames in " + folder.string()), std::string::npos);
}
