// The game over the network: the command line's --host and --join, and two headless games on
// 127.0.0.1, each playing its own input file, ending in the host's final state, directly and through
// a relay that delays and drops datagrams while random datagrams hit the host's port.
#include "font/BitmapFont.h"
#include "game/app/GameOptions.h"
#include "game/app/GameSession.h"
#include "game/links/GuestLink.h"
#include "game/links/HostLink.h"
#include "platform/gfx/ImageFile.h"
#include "tests/game/GameFixture.h"
#include "tests/net/PeerProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

GameOptions Parsed(std::vector<const char*> args, std::string* message) {
    args.insert(args.begin(), "olmadra");
    GameOptions options;
    EXPECT_TRUE(options.Parse(static_cast<int>(args.size()), args.data(), message)) << *message;
    return options;
}

/// An input file that presses a stone key, then charges and releases the space bar, every
/// `period` frames from `first` on.
std::string ShotsEvery(int first, int period, int count, char stone, int charge) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int at = first + i * period;
        text += std::to_string(at) + " down " + stone + "\n" + std::to_string(at + 2) + " up " + stone + "\n";
        text += std::to_string(at + 10) + " down space\n" + std::to_string(at + 10 + charge) + " up space\n";
    }
    return text;
}

std::string LastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        last = line;
    return last;
}

/// A result line without its frames field, which counts the host's waiting for its guest.
std::string WithoutFrames(const std::string& line) {
    EXPECT_EQ(line.rfind("frames ", 0), 0u) << line;
    const std::size_t winner = line.find(" winner ");
    return winner == std::string::npos ? line : line.substr(winner + 1);
}

/// The rest of line after "word ", up to the next space.
std::string Field(const std::string& line, const std::string& word) {
    const std::size_t at = line.find(word + " ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + word.size() + 1;
    return line.substr(from, line.find_first_of(" ;,", from) - from);
}

/// The last lines of a network match's two games.
struct NetworkRun {
    std::string host;
    std::string guest;
    std::string blueShots; ///< the host's count of BLUE's shots applied
};

/// RED fires a gentle shot at tick 20; BLUE one at tick 300, once the board rests after RED's. Both
/// leave every body on the board, so it comes to rest again and the result does not depend on the
/// number of ticks played.
constexpr int kBlueShotTick = 300;
/// Frames the host draws: the wait for its guest and enough ticks for BLUE's shot to settle however
/// late it arrives.
constexpr int kHostFrames = 1000;

/// Hosts a match on 127.0.0.1 playing red, joins it playing blue, and waits for both games to end.
/// With badNetwork the guest talks to the host through a relay that holds every datagram 80 ms
/// and drops 5 % of them, while a spammer sends random datagrams at the host's port.
NetworkRun PlayNetworkMatch(const std::string& name, const std::string& red, const std::string& blue,
                            bool badNetwork) {
    NetworkRun run;
    PeerProcess host(
        name + "-host.txt", OLMADRA_GAME_EXE,
        {"--host", "127.0.0.1:0", "--play", red, "--frames", std::to_string(kHostFrames), "--max-fps", "60"},
        OLMADRA_MEDIA_DIR);
    const auto hosting = host.WaitForLine("olmadra: hosting on UDP port ", 30s, true);
    EXPECT_TRUE(hosting.has_value()) << host.Errors();
    if (!hosting)
        return run;
    const std::string port = hosting->substr(0, hosting->find(';'));
    std::string joinPort = port;
    std::optional<PeerProcess> relay, spammer;
    if (badNetwork) {
        relay.emplace(name + "-relay.txt", UDPRELAY_EXE,
                      std::vector<std::string>{"relay", "--to", port, "--delay-ms", "80", "--drop", "0.05",
                                               "--seed", "7", "--seconds", "150"});
        const auto relayPort = relay->WaitForLine("relay ", 10s);
        EXPECT_TRUE(relayPort.has_value()) << relay->Errors();
        if (!relayPort)
            return run;
        joinPort = *relayPort;
        spammer.emplace(name + "-spam.txt", UDPRELAY_EXE,
                        std::vector<std::string>{"spam", "--to", port, "--rate", "200", "--seed", "3",
                                                 "--seconds", "150"});
    }
    PeerProcess guest(name + "-guest.txt", OLMADRA_GAME_EXE,
                      {"--join", "127.0.0.1:" + joinPort, "--play", blue, "--max-fps", "120"},
                      OLMADRA_MEDIA_DIR);
    const auto hostStatus = host.Wait(150s);
    const auto guestStatus = guest.Wait(30s);
    EXPECT_TRUE(hostStatus && WIFEXITED(*hostStatus) && WEXITSTATUS(*hostStatus) == 0) << host.Errors();
    EXPECT_TRUE(guestStatus && WIFEXITED(*guestStatus) && WEXITSTATUS(*guestStatus) == 0) << guest.Errors();
    run.host = LastLine(host.Output());
    run.guest = LastLine(guest.Output());
    run.blueShots = host.WaitForLine("olmadra: network: BLUE shots ", 0ms, true).value_or("");
    run.blueShots = run.blueShots.substr(0, run.blueShots.find(','));
    if (badNetwork) {
        EXPECT_NE(Field(host.Errors(), "foreign datagrams"), "0") << host.Errors();
    }
    return run;
}

/// A hosting link and a joined one in this process, on 127.0.0.1, each with its own match.
struct SeatPair {
    std::shared_ptr<const BodyShapes> shapes;
    std::unique_ptr<Match> hostMatch;
    std::unique_ptr<Match> guestMatch;
    std::unique_ptr<HostLink> host;
    std::unique_ptr<GuestLink> guest;

    /// Hosts with the rejoin window and joins it; the host is serviced while the guest connects.
    explicit SeatPair(std::chrono::milliseconds rejoinWindow = HostLink::kRejoinWindow) {
        std::string error;
        shapes = BodyShapes::Load(OLMADRA_MEDIA_DIR, &error);
        if (shapes == nullptr)
            ADD_FAILURE() << error;
        hostMatch = std::make_unique<Match>(shapes);
        guestMatch = std::make_unique<Match>(shapes);
        host = HostLink::Start("127.0.0.1:0", &error, rejoinWindow);
        if (host == nullptr) {
            ADD_FAILURE() << error;
            return;
        }
        EXPECT_FALSE(host->TickDue(*hostMatch)) << "no guest yet";
        const std::string where = "127.0.0.1:" + std::to_string(host->Port());
        auto joining = std::async(std::launch::async, [where] {
            std::string joinError;
            auto seat = GuestLink::Join(where, &joinError);
            EXPECT_NE(seat, nullptr) << joinError;
            return seat;
        });
        while (joining.wait_for(5ms) != std::future_status::ready)
            host->TickDue(*hostMatch);
        guest = joining.get();
    }

    /// Ticks both games (each when its link lets it) until done() or the time limit; done()'s last value.
    bool TickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            if (host->TickDue(*hostMatch))
                host->Tick(*hostMatch, {});
            if (guest && guest->TickDue(*guestMatch))
                guest->Tick(*guestMatch, {});
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    /// Gives the host's match a winner, as the last stone's fall would.
    void Win(Winner winner) {
        MatchSnapshot snapshot = hostMatch->Snapshot();
        snapshot.winner = winner;
        hostMatch->Restore(snapshot);
    }
};

} // namespace

TEST(NetworkLink, HostTakesAnOptionalPortAndJoinAnAddress) {
    std::string message;
    const GameOptions plain = Parsed({"--host"}, &message);
    EXPECT_TRUE(plain.seats.host);
    EXPECT_EQ(plain.seats.hostPort, "");
    const GameOptions ported = Parsed({"--host", "4000", "--frames", "10"}, &message);
    EXPECT_TRUE(ported.seats.host);
    EXPECT_EQ(ported.seats.hostPort, "4000");
    EXPECT_EQ(ported.frames, 10);
    EXPECT_EQ(Parsed({"--join", "10.0.0.2:4000"}, &message).seats.join, "10.0.0.2:4000");

    GameOptions both;
    const char* args[] = {"olmadra", "--host", "--join", "127.0.0.1"};
    EXPECT_FALSE(both.Parse(4, args, &message));
    EXPECT_NE(message.find("--host and --join exclude each other"), std::string::npos) << message;
}

TEST(NetworkLink, BadPortsAndAddressesAreToldBeforeAnythingIsSent) {
    const struct {
        bool host;
        const char* text;
        const char* reason;
    } table[] = {
        {true, "http",
         "--host needs a UDP port 1-65535 (0: any free one), as PORT or ADDRESS:PORT, not http"},
        {true, "70000", "not 70000"},
        {true, "127.0.0.1:", "not 127.0.0.1:"},
        {true, ":4000", "--host needs [ADDRESS:]PORT with the address of one of this computer's interfaces"},
        {true, "127.0.0.256:0", "cannot listen on 127.0.0.256: not an IPv4 address"},
        {false, "127.0.0.1:0", "--join needs HOST or HOST:PORT with a port 1-65535"},
        {false, "127.0.0.1:x", "with a port 1-65535"},
        {false, ":4000", "--join needs the host's address"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        std::string error;
        const bool made = row.host ? HostLink::Start(row.text, &error) != nullptr
                                   : GuestLink::Join(row.text, &error) != nullptr;
        EXPECT_FALSE(made);
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

TEST(NetworkLink, TwoGamesPlayTheirOwnScriptsAndEndInTheHostsFinalState) {
    const std::string red = scratch::Write("red.txt", ShotsEvery(20, 120, 5, '1', 40));
    const std::string blue = scratch::Write("blue.txt", ShotsEvery(60, 120, 5, '3', 30));
    PeerProcess host("host.txt", OLMADRA_GAME_EXE,
                     {"--host", "127.0.0.1:0", "--play", red, "--frames", "600", "--max-fps", "120"},
                     OLMADRA_MEDIA_DIR);
    const auto hosting = host.WaitForLine("olmadra: hosting on UDP port ", 30s, true);
    ASSERT_TRUE(hosting.has_value()) << host.Errors();
    const std::string port = hosting->substr(0, hosting->find(';'));
    PeerProcess guest("guest.txt", OLMADRA_GAME_EXE,
                      {"--join", "127.0.0.1:" + port, "--play", blue, "--max-fps", "120"}, OLMADRA_MEDIA_DIR);

    const auto hostStatus = host.Wait(120s);
    const auto guestStatus = guest.Wait(30s);
    ASSERT_TRUE(hostStatus && guestStatus) << host.Errors() << guest.Errors();
    EXPECT_TRUE(WIFEXITED(*hostStatus) && WEXITSTATUS(*hostStatus) == 0) << host.Errors();
    EXPECT_TRUE(WIFEXITED(*guestStatus) && WEXITSTATUS(*guestStatus) == 0) << guest.Errors();
    EXPECT_TRUE(host.WaitForLine("olmadra: BLUE joined from 127.0.0.1:", 0ms, true)) << host.Errors();
    EXPECT_TRUE(host.WaitForLine("olmadra: network: BLUE shots ", 0ms, true)) << host.Errors();
    const std::string final = LastLine(host.Output());
    EXPECT_EQ(final.rfind("frames ", 0), 0u) << host.Output();
    EXPECT_EQ(LastLine(guest.Output()), final) << guest.Errors();
}

TEST(NetworkLink, BlueShotsPlayTheSameThroughADelayingLossyRelayUnderRandomDatagrams) {
    const std::string red = scratch::Write("red.txt", ShotsEvery(20, 1000, 1, '1', 10));
    const std::string blue = scratch::Write("blue.txt", ShotsEvery(kBlueShotTick, 1000, 1, '3', 10));
    const std::string watch = scratch::Write("watch.txt", "# BLUE only watches\n");

    const NetworkRun direct = PlayNetworkMatch("direct", red, blue, false);
    EXPECT_EQ(direct.blueShots, "1");
    EXPECT_EQ(direct.guest, direct.host);
    const NetworkRun relayed = PlayNetworkMatch("relayed", red, blue, true);
    EXPECT_EQ(relayed.blueShots, "1");
    EXPECT_EQ(relayed.guest, relayed.host);
    EXPECT_EQ(WithoutFrames(relayed.host), WithoutFrames(direct.host)) << "BLUE's shot plays as sent";
    const NetworkRun unshot = PlayNetworkMatch("unshot", red, watch, true);
    EXPECT_EQ(unshot.blueShots, "0");
    EXPECT_EQ(unshot.guest, unshot.host);
    EXPECT_NE(Field(unshot.host, "hash"), Field(relayed.host, "hash")) << "BLUE's shot counts";
}

TEST(NetworkLink, PageDownAfterAWinRestartsForBothGamesAndTheGuestsIsCheckedByTheHost) {
    SeatPair pair;
    ASSERT_TRUE(pair.guest);
    // The bodies drop onto the board at the start; then the board rests.
    ASSERT_TRUE(
        pair.TickUntil([&] { return pair.guestMatch->Ticks() >= 300 && pair.guestMatch->AtRest(); }, 20s));
    EXPECT_EQ(pair.host->Status().rfind("BLUE connected, ping ", 0), 0u) << pair.host->Status();
    EXPECT_EQ(pair.guest->Status().rfind("connected to the host, ping ", 0), 0u) << pair.guest->Status();

    // Nobody has won: the guest's Page Down is refused and nothing moves.
    const std::uint64_t start = pair.hostMatch->BodyHash();
    pair.guest->Restart(*pair.guestMatch);
    const std::uint32_t asked = pair.hostMatch->Ticks();
    ASSERT_TRUE(pair.TickUntil([&] { return pair.guestMatch->Ticks() >= asked + 20; }));
    EXPECT_EQ(pair.hostMatch->BodyHash(), start);

    for (const bool guestAsks : {false, true}) {
        SCOPED_TRACE(guestAsks ? "the guest's Page Down" : "the host's Page Down");
        pair.Win(Winner::Red);
        ASSERT_TRUE(pair.TickUntil([&] { return pair.guestMatch->GetWinner() == Winner::Red; }));
        if (guestAsks)
            pair.guest->Restart(*pair.guestMatch);
        else
            pair.host->Restart(*pair.hostMatch);
        EXPECT_TRUE(pair.TickUntil([&] {
            return pair.hostMatch->GetWinner() == Winner::None &&
                   pair.guestMatch->GetWinner() == Winner::None;
        }));
    }
}

TEST(NetworkLink, AHostWhoseGuestNeverComesBackGivesUpAfterTheRejoinWindowAndSaysSo) {
    SeatPair pair(1500ms);
    ASSERT_TRUE(pair.guest);
    ASSERT_TRUE(pair.TickUntil([&] { return pair.guestMatch->Ticks() >= 3; }));
    EXPECT_FALSE(pair.host->Over());

    pair.guest.reset(); // the guest quits and never returns
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(pair.TickUntil([&] { return pair.host->Status().rfind("BLUE left", 0) == 0; }));
    EXPECT_EQ(pair.host->Status(), "BLUE left; waiting 2 s for it to come back");
    EXPECT_FALSE(pair.host->Over());
    const std::uint32_t ticks = pair.hostMatch->Ticks();
    ASSERT_TRUE(pair.TickUntil([&] { return pair.host->Over(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - left, 1500ms);
    EXPECT_EQ(pair.hostMatch->Ticks(), ticks) << "the match waited";
    EXPECT_EQ(pair.host->Status(), "BLUE did not come back within 1.5 s; the match is over");
}

class NetworkLinkHudTest : public GameFixture {};

TEST_F(NetworkLinkHudTest, TheNetworkLineShowsUnderTheBannersClearOfTheLinesAtTheBottom) {
    ASSERT_EQ(Start(Device::OpenGL, std::make_unique<GameSession>(GameOptions{})), S_OK);
    const Frame alone = Render();
    Close();
    std::string error;
    auto session = std::make_unique<GameSession>(GameOptions{});
    MatchSetup setup;
    setup.host = true;
    setup.hostPort = "127.0.0.1:0";
    ASSERT_TRUE(session->BeginMatch(setup, &error)) << error;
    const std::string status = session->Link().Status();
    EXPECT_EQ(status.rfind("waiting for BLUE to join on UDP port ", 0), 0u) << status;
    ASSERT_EQ(Start(Device::OpenGL, std::move(session)), S_OK);
    EXPECT_EQ(app->Link().Status(), status);
    const Frame hosting = Render();

    // Only the line's box (with its rim) differs, and its glyphs are yellow.
    SIZE size;
    ASSERT_EQ(app->Font()->MeasureText(status.c_str(), &size), S_OK);
    const int top = 48 - 2, bottom = 48 + static_cast<int>(size.cy) + 2;
    const int left = 4 - 2, right = 4 + static_cast<int>(size.cx) + 2;
    int changed = 0, outside = 0, yellow = 0;
    for (UINT y = 0; y < hosting.height; ++y)
        for (UINT x = 0; x < hosting.width; ++x) {
            const std::uint8_t* p = alone.At(x, y);
            const std::uint8_t* q = hosting.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 24)
                continue;
            ++changed;
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            outside += ix < left || ix > right || iy < top || iy > bottom ? 1 : 0;
            yellow += q[0] > 240 && q[1] > 240 && q[2] < 16 ? 1 : 0;
        }
    EXPECT_EQ(outside, 0) << "the line stays in its box";
    EXPECT_GT(yellow, 300) << "the glyphs are yellow";
    EXPECT_GT(changed, yellow) << "with their dark rim";
    EXPECT_LT(bottom, static_cast<int>(hosting.height) - 40 - 28)
        << "clear of the computer's and the turn line";
    EXPECT_LT(bottom, 420) << "and of the gauge";

    // Left beside the test program for people to look at.
    KeepForPeople(hosting, "game_hud_network.png");
    EXPECT_TRUE(boxes.empty());
}
