// The host and its guests as separate processes (net_peer) talking ENet on 127.0.0.1.
#include "net/NetMessage.h"
#include "tests/net/PeerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// Time allowed for a peer to start listening, and for a whole match or process to end.
constexpr auto kStartLimit = 10s;
constexpr auto kMatchLimit = 60s;

/// A host playing RED on 127.0.0.1; the port it listens on is read from its output.
struct Host {
    // Starts net_peer as host and blocks until it prints "listening <port>"; the port is the text
    // after that prefix. If the line never comes, the test fails here and port becomes "0", which
    // keeps std::stoi in the datagram test from throwing.
    explicit Host(std::vector<std::string> args)
        : process("host.txt", NET_PEER_PATH, WithMedia(std::move(args))) {
        const auto listening = process.WaitForLine("listening ", kStartLimit);
        EXPECT_TRUE(listening.has_value()) << process.Output();
        port = listening ? *listening : "0";
    }
    // The mode goes first because net_peer reads it from argv[1] and looks for options only from
    // argv[2] on.
    static std::vector<std::string> WithMedia(std::vector<std::string> args) {
        args.insert(args.begin(), {"host", "--media", OLMADRA_MEDIA_DIR});
        return args;
    }
    PeerProcess process;
    std::string port;
};

// The guest connects to the port this host printed; more appends options such as --spectator.
std::vector<std::string> GuestArgs(const Host& host, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"guest", "--port", host.port};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

/// Waits for process to end by itself with status 0.
void ExpectClean(PeerProcess& process, const char* who) {
    // A process killed by a signal, or one ending with a nonzero code, fails here. One still
    // running after kMatchLimit fails the assertion and is left for PeerProcess's destructor to
    // kill.
    const auto status = process.Wait(kMatchLimit);
    ASSERT_TRUE(status.has_value()) << who << " did not end:\n" << process.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << who << ":\n" << process.Output();
}

// Reads one value from the host's "counters" line of name value pairs, printed near the end of its
// run. All bits set means the line or the name is missing. The zero timeout still scans the output
// once.
std::uint64_t Counter(const PeerProcess& host, const std::string& name) {
    const auto line = host.WaitForLine("counters ", 0ms);
    if (!line)
        return ~0ull;
    std::istringstream words(*line);
    for (std::string word, value; words >> word >> value;)
        if (word == name)
            return std::stoull(value);
    return ~0ull;
}

} // namespace

TEST(NetHost, AGuestIsWelcomedAsBlue) {
    // The host counts frames only while a guest is seated, so this is a short match played with
    // BLUE present.
    Host host({"--frames", "30"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    ExpectClean(guest, "guest");
    ExpectClean(host.process, "host");
    EXPECT_TRUE(guest.WaitForLine("joined as BLUE", 0ms)) << guest.Output();
    EXPECT_TRUE(host.process.WaitForLine("notice BLUE joined from 127.0.0.1:", 0ms)) << host.process.Output();
    EXPECT_TRUE(guest.WaitForLine("status the match is over", 0ms)) << guest.Output();
}

TEST(NetHost, AGuestOfAnotherVersionIsRefusedWithBothVersionsNamed) {
    // No guest ever gets a seat, so the host is expected to stop after 3 s without one and exit
    // with status 0. The guest has no retry time, so its first refusal makes it exit with code 3.
    Host host({"--idle-ms", "3000"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host, {"--version", "99"}));
    const auto status = guest.Wait(kStartLimit);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    // Each side names its own version first.
    const std::string expected = "this side speaks version 99 (build net-peer), the other side version " +
                                 std::to_string(kProtocolVersion) + " (build net-peer)";
    EXPECT_NE(guest.Output().find(expected), std::string::npos) << guest.Output();
    ExpectClean(host.process, "host");
    const std::string hostSide = "this side speaks version " + std::to_string(kProtocolVersion) +
                                 " (build net-peer), the other side version 99 (build net-peer)";
    EXPECT_NE(host.process.Output().find(hostSide), std::string::npos) << host.process.Output();
    EXPECT_EQ(Counter(host.process, "refused_guests"), 1u);
}

TEST(NetHost, AGuestsShotsAreAppliedAndBothEndInTheSameState) {
    // 900 ticks of 4 ms leave time for BLUE to fire. The guest's own result line must equal the
    // host's, and so must the host result it received.
    Host host({"--frames", "900"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    ExpectClean(guest, "guest");
    ExpectClean(host.process, "host");
    EXPECT_GE(Counter(host.process, "shots"), 1u) << host.process.Output();
    EXPECT_EQ(Counter(host.process, "refused"), 0u);
    EXPECT_EQ(Counter(host.process, "malformed"), 0u);
    const std::string final = host.process.LastLine();
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(final.rfind("frames 900 ", 0), 0u) << final;
    EXPECT_EQ(guest.LastLine(), final);
    EXPECT_EQ(guest.WaitForLine("host ", 0ms), final);
}

TEST(NetHost, ASpectatorSeesTheSameFinalState) {
    Host host({"--frames", "700"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    // The spectator is a second guest that only watches; its final line must still match the
    // host's.
    PeerProcess spectator("spectator.txt", NET_PEER_PATH, GuestArgs(host, {"--spectator"}));
    ExpectClean(spectator, "spectator");
    ExpectClean(guest, "guest");
    ExpectClean(host.process, "host");
    EXPECT_TRUE(spectator.WaitForLine("joined as spectator", 0ms)) << spectator.Output();
    EXPECT_EQ(spectator.LastLine(), host.process.LastLine());
    EXPECT_EQ(guest.LastLine(), host.process.LastLine());
}

TEST(NetHost, AGuestKilledMidMatchRejoinsAndTheMatchEndsNormally) {
    // The host plays on until it notices the guest is gone (up to 3 s, 750 ticks of 4 ms).
    Host host({"--frames", "1200", "--rejoin-ms", "30000"});
    {
        // The first guest kills itself at tick 100. The block ends it before the second guest
        // starts, so the host must notice BLUE leaving and wait inside its 30 s rejoin window.
        PeerProcess first("first-guest.txt", NET_PEER_PATH, GuestArgs(host, {"--die-at-tick", "100"}));
        const auto status = first.Wait(kMatchLimit);
        ASSERT_TRUE(status.has_value()) << first.Output();
        EXPECT_TRUE(WIFSIGNALED(*status)) << first.Output();
    }
    // The host prints this line only while a rejoin window is running.
    EXPECT_TRUE(host.process.WaitForLine("waiting for BLUE", 10s)) << host.process.Output();
    // The second guest retries a refused connection every 250 ms for up to 10 s.
    PeerProcess second("second-guest.txt", NET_PEER_PATH, GuestArgs(host, {"--retry-ms", "10000"}));
    ExpectClean(second, "second guest");
    ExpectClean(host.process, "host");
    EXPECT_TRUE(host.process.WaitForLine("notice BLUE came back", 0ms)) << host.process.Output();
    EXPECT_TRUE(second.WaitForLine("joined as BLUE", 0ms)) << second.Output();
    // The match still reaches all 1200 frames after the break.
    EXPECT_EQ(host.process.LastLine().rfind("frames 1200 ", 0), 0u) << host.process.Output();
    EXPECT_EQ(second.LastLine(), host.process.LastLine());
}

TEST(NetHost, RandomDatagramsAtThePortAreDroppedAndCounted) {
    Host host({"--frames", "200"});
    // Before any guest joins, sends 200 datagrams of 1 to 1200 random bytes to the host's port.
    // The fixed seed makes every run send the same data. The host must count each datagram as
    // foreign and still serve the real guest afterwards.
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(host.port)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 random(2024);
    constexpr int kDatagrams = 200;
    for (int i = 0; i < kDatagrams; ++i) {
        std::vector<std::uint8_t> bytes(1 + random() % 1200);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    ::close(sender);
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    ExpectClean(guest, "guest");
    ExpectClean(host.process, "host");
    EXPECT_EQ(Counter(host.process, "foreign"), static_cast<std::uint64_t>(kDatagrams))
        << host.process.Output();
    EXPECT_EQ(guest.LastLine(), host.process.LastLine());
}

TEST(NetHost, AHostThatQuitsTellsItsGuest) {
    // The host leaves at tick 100 by returning before it sends a result; the guest must still end
    // cleanly and report that the host quit.
    Host host({"--quit-at-tick", "100"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    ExpectClean(host.process, "host");
    ExpectClean(guest, "guest");
    EXPECT_TRUE(guest.WaitForLine("status the host quit the match", 0ms)) << guest.Output();
}

TEST(NetHost, ALostHostIsReportedWithinAFewSeconds) {
    // The host kills itself with SIGKILL at tick 100, so the guest has to detect the loss on its
    // own. The clock starts once the host has been reaped.
    Host host({"--die-at-tick", "100"});
    PeerProcess guest("guest.txt", NET_PEER_PATH, GuestArgs(host));
    ASSERT_TRUE(host.process.Wait(kMatchLimit).has_value()) << host.process.Output();
    const auto died = std::chrono::steady_clock::now();
    ExpectClean(guest, "guest");
    EXPECT_LT(std::chrono::steady_clock::now() - died, 5s);
    EXPECT_TRUE(guest.WaitForLine("status lost the link to the host at 127.0.0.1:", 0ms)) << guest.Output();
}
