#pragma once
// The game's place in a network match. Hosting, the game's own match is the one played: it runs
// through the network host, which plays RED from this game's input, takes BLUE's from the guest
// and streams every tick. Joined, the game plays BLUE: its input goes to the host, and its match
// is set to the host's state each tick, so it draws what the host plays; BLUE's own stone choice
// and gauge show at once, and its shot carries them, so it plays the same however late it arrives
// on a board at rest.
//
// Played runs (one tick per drawn frame) are timed by the match: the game plays a tick only when
// TickDue says so, and a played input file's frame k is the game's k-th tick. Hosting, the match
// ticks while the guest is seated; joined, the game ticks while the host's tick it has seen is
// ahead of its own, so BLUE acts at the host's tick its file names, whatever the network's delay.
//
// From Host or Join until the game first calls in (while it loads its window and media), a thread
// of the seat's own answers the network, so neither side's link runs out meanwhile; the first call
// stops it, and everything after runs on the caller's thread.
#include "match/Match.h"
#include "replay/MatchResult.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class NetHost;
class NetGuest;

class NetworkSeat {
public:
    /// How long a host waits for a guest that left to come back, unless told otherwise.
    static constexpr std::chrono::milliseconds kRejoinWindow{60000};
    /// Ticks of the host's a joined game waits for its shot to pass the turn before it may act again.
    static constexpr std::uint32_t kShotAnswerTicks = 180;

    /// Hosts on "[ADDRESS:]PORT" (empty: the default port; port "0": any free one; ADDRESS: the
    /// IPv4 address of one interface to listen on, every interface without it), and says which
    /// port on stderr. A guest that leaves may come back within rejoinWindow; after it the match
    /// is over. Null, with error saying why, when the text is not a port or an address, or the
    /// port cannot be listened on.
    static std::unique_ptr<NetworkSeat> Host(const std::string& where, std::string& error,
                                             std::chrono::milliseconds rejoinWindow = kRejoinWindow);
    /// Joins the match hosted at "HOST[:PORT]" as BLUE. Null, with error saying why (no answer,
    /// refused, versions differ), when it cannot.
    static std::unique_ptr<NetworkSeat> Join(const std::string& address, std::string& error);
    ~NetworkSeat();

    /// Takes what arrived; in a played run, whether the game plays a tick now (see above).
    /// Hosting, the host runs match from the first call on.
    bool TickDue(Match& match);
    /// One tick of match with the players' input, in place of Match::Tick.
    void Tick(Match& match, const TickInput& input);
    /// The charge key went down, in place of Match::StartCharging.
    void StartCharging(Match& match);
    /// The shot from eye, in place of Match::Fire(Match::AimShot(eye)); true when it was fired
    /// here or sent to the host.
    bool Fire(Match& match, const NxVec3& eye);
    /// Page Down, in place of Match::Restart: hosting, restarts the match after a win for both
    /// games; joined, asks the host to, which checks it as any action.
    void Restart(Match& match);
    /// Hosting: tells every peer the match is over with result (once). Joined: nothing.
    void Finish(const MatchResult& result);
    /// The run is over: joined, once the host has ended the match, quit or gone silent; hosting,
    /// once the guest that left did not come back within the rejoin window.
    bool Over() const;
    /// Joined, once the host has ended the match: the host's final state.
    std::optional<MatchResult> HostResult() const;
    /// The side this game's player plays: RED hosting, BLUE joined.
    Side LocalSide() const { return host ? Side::Red : Side::Blue; }
    /// The network's state for the HUD: "waiting for BLUE to join on UDP port 27615", "BLUE
    /// connected, ping 3 ms", "BLUE left; waiting 41 s for it to come back", "the host quit the
    /// match", ...
    std::string Status() const;
    /// Hosting: the UDP port listened on; 0 joined.
    std::uint16_t Port() const;

private:
    /// What Status tells, without its numbers: stderr hears of each change.
    enum class Phase { Waiting, Connected, GuestAway, GuestGone, HostEnded, HostQuit, LinkLost };

    NetworkSeat() = default;
    /// Starts the thread that answers the network until StopKeeping.
    void StartKeeping();
    /// Ends that thread, if it runs; every public call makes it first.
    void StopKeeping() const;
    Phase CurrentPhase() const;
    void Service(Match& match);
    /// Joined: sets match to the host's last state with BLUE's own selection and gauge over it.
    void Mirror(Match& match);

    std::unique_ptr<NetHost> host;
    std::unique_ptr<NetGuest> guest;
    std::chrono::milliseconds rejoinWindow = kRejoinWindow;
    bool attached = false;
    bool finished = false;
    std::optional<Phase> toldPhase; ///< the last phase told on stderr
    mutable std::thread keeper;     ///< services the network until the game first calls in
    mutable std::atomic<bool> keeping{false};
    // Joined only:
    std::uint32_t ticksPlayed = 0;  ///< ticks this game has played
    std::int32_t blueStone = -1;    ///< BLUE's stone as chosen here on its turn; -1: the host's
    std::optional<float> blueGauge; ///< BLUE's gauge while it charges here
    std::optional<std::uint32_t>
        shotAt; ///< the host's tick when BLUE's shot was sent, until it passes the turn
};
