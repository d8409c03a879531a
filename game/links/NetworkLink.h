#pragma once
// What a hosted and a joined match share: a thread that answers the network from the link's making
// until the game first calls in (while it loads its window and media, so neither side's link runs
// out meanwhile; the first call stops it, and everything after runs on the caller's thread), and
// the network's state told on standard error as it changes.
//
// Played runs (one tick per drawn frame) are timed by the match: the game plays a tick only when
// TickDue says so, and a played input file's frame k is the game's k-th tick.
#include "game/links/MatchLink.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

class NetworkLink : public MatchLink {
public:
    bool Networked() const override { return true; }

protected:
    /// What Status tells, without its numbers: stderr hears of each change.
    enum class Phase { Waiting, Connected, GuestAway, GuestGone, HostEnded, HostQuit, LinkLost };

    /// The name the peers greet each other with.
    static constexpr char kBuild[] = "olmadra";
    /// A port number least..65535 from text; none otherwise.
    static std::optional<std::uint16_t> ParsePort(const std::string& text, unsigned least = 1);

    NetworkLink() = default;
    /// Starts the thread that answers the network (Pump) until StopKeeping.
    void StartKeeping();
    /// Ends that thread, if it runs; every call from the game makes it first. A link's destructor
    /// calls it before its network goes.
    void StopKeeping() const;
    /// Stops the keeper, services the network (ServiceNetwork) and tells a new phase on stderr.
    void Service(Match& match);
    /// Tells nothing more on stderr: the match was finished here.
    void Silence() { silenced = true; }
    /// The phase already told (a link starts in the phase it tells itself).
    void SetToldPhase(Phase phase) { toldPhase = phase; }

    /// Answers the network for up to milliseconds (the keeper's loop).
    virtual void Pump(int milliseconds) = 0;
    /// Answers the network at once, on the caller's thread.
    virtual void ServiceNetwork(Match& match) = 0;
    virtual Phase CurrentPhase() const = 0;

private:
    bool silenced = false;
    std::optional<Phase> toldPhase; ///< the last phase told on stderr
    mutable std::thread keeper;     ///< services the network until the game first calls in
    mutable std::atomic<bool> keeping{false};
};
