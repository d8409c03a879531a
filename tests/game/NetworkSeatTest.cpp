// The game over the network: the command line's --host and --join, and two headless games on
// 127.0.0.1, each playing its own input file, ending in the host's final state.
#include "game/NetworkSeat.h"
#include "game/GameOptions.h"
#include "tests/net/PeerProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;

GameOptions Parsed(std::vector<const char*> args, std::string* message) {
    // Parse takes argc and argv as main receives them, so the program name is put in front as
    // argv[0].
    args.insert(args.begin(), "olmadra");
    GameOptions options;
    // A failed parse is recorded as a test failure with its message, but the options are still
    // returned so later checks run.
    EXPECT_TRUE(options.Parse(static_cast<int>(args.size()), args.data(), message)) << *message;
    return options;
}

/// An input file that presses a stone key, then charges and releases the space bar, every
/// `period` frames from `first` on.
std::string ShotsEvery(int first, int period, int count, char stone, int charge) {
    // Example: ShotsEvery(20, 120, 5, '1', 40) starts with "20 down 1", "22 up 1", "30 down
    // space", "70 up space", then repeats from 140, 260, 380 and 500. Input frames must never
    // decrease, so period has to exceed 10 + charge.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int at = first + i * period;
        text += std::to_string(at) + " down " + stone + "\n" + std::to_string(at + 2) + " up " + stone + "\n";
        text += std::to_string(at + 10) + " down space\n" + std::to_string(at + 10 + charge) + " up space\n";
    }
    return text;
}

std::string LastLine(const std::string& text) {
    // getline strips each line end, so a final newline adds no empty line. Text ending in "\n\n"
    // gives "", though.
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        last = line;
    return last;
}

} // namespace

TEST(NetworkSeat, HostTakesAnOptionalPortAndJoinAnAddress) {
    std::string message;
    const GameOptions plain = Parsed({"--host"}, &message);
    EXPECT_TRUE(plain.host);
    // A bare --host leaves the port empty rather than filling in a number.
    EXPECT_EQ(plain.hostPort, "");
    const GameOptions ported = Parsed({"--host", "4000", "--frames", "10"}, &message);
    EXPECT_TRUE(ported.host);
    EXPECT_EQ(ported.hostPort, "4000");
    EXPECT_EQ(ported.frames, 10);
    EXPECT_EQ(Parsed({"--join", "10.0.0.2:4000"}, &message).join, "10.0.0.2:4000");

    GameOptions both;
    const char* args[] = {"olmadra", "--host", "--join", "127.0.0.1"};
    // argc is 4 because the program name is counted. Asking for both host and join must fail with
    // the message below.
    EXPECT_FALSE(both.Parse(4, args, &message));
    EXPECT_NE(message.find("--host and --join exclude each other"), std::string::npos) << message;
}

TEST(NetworkSeat, BadPortsAndAddressesAreToldBeforeAnythingIsSent) {
    const struct {
        bool host;
        const char* text;
        const char* reason;
    } table[] = {
        {true, "http", "--host needs a UDP port 1-65535 (0: any free one), not http"},
        {true, "70000", "not 70000"},
        {false, "127.0.0.1:0", "--join needs HOST or HOST:PORT with a port 1-65535"},
        {false, "127.0.0.1:x", "with a port 1-65535"},
        {false, ":4000", "--join needs the host's address"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        std::string error;
        // Both factories return null on bad text and fill error before any socket traffic. Only a
        // fragment of each reason is checked.
        EXPECT_EQ(row.host ? NetworkSeat::Host(row.text, error) : NetworkSeat::Join(row.text, error),
                  nullptr);
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

TEST(NetworkSeat, TwoGamesPlayTheirOwnScriptsAndEndInTheHostsFinalState) {
    const std::string red = scratch::Write("red.txt", ShotsEvery(20, 120, 5, '1', 40));
    const std::string blue = scratch::Write("blue.txt", ShotsEvery(60, 120, 5, '3', 30));
    // Port 0 lets the host take any free UDP port, which it announces on stdout. Only the host is
    // given --frames, and both are capped at 120 fps.
    PeerProcess host("host.txt", OLMADRA_GAME_EXE,
                     {"--host", "0", "--play", red, "--frames", "600", "--max-fps", "120"},
                     OLMADRA_MEDIA_DIR);
    const auto hosting = host.WaitForLine("olmadra: hosting on UDP port ", 30s, true);
    ASSERT_TRUE(hosting.has_value()) << host.Errors();
    // The announced port is taken as the text before the first ';' of the line WaitForLine
    // returns.
    const std::string port = hosting->substr(0, hosting->find(';'));
    PeerProcess guest("guest.txt", OLMADRA_GAME_EXE,
                      {"--join", "127.0.0.1:" + port, "--play", blue, "--max-fps", "120"}, OLMADRA_MEDIA_DIR);

    // The host gets the long timeout because it plays all 600 frames. The guest is awaited only
    // afterwards, with a shorter limit.
    const auto hostStatus = host.Wait(120s);
    const auto guestStatus = guest.Wait(30s);
    ASSERT_TRUE(hostStatus && guestStatus) << host.Errors() << guest.Errors();
    EXPECT_TRUE(WIFEXITED(*hostStatus) && WEXITSTATUS(*hostStatus) == 0) << host.Errors();
    EXPECT_TRUE(WIFEXITED(*guestStatus) && WEXITSTATUS(*guestStatus) == 0) << guest.Errors();
    // A 0 ms wait only checks output that is already there, since both processes have ended.
    EXPECT_TRUE(host.WaitForLine("olmadra: BLUE joined from 127.0.0.1:", 0ms, true)) << host.Errors();
    EXPECT_TRUE(host.WaitForLine("olmadra: network: BLUE shots ", 0ms, true)) << host.Errors();
    const std::string final = LastLine(host.Output());
    EXPECT_EQ(final.rfind("frames ", 0), 0u) << host.Output();
    // The guest's last line must equal the host's result line, which means both ended in the
    // host's final state.
    EXPECT_EQ(LastLine(guest.Output()), final) << guest.Errors();
}
