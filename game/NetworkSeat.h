#pragma once
// The game's place in a network match. Hosting, the game's own match is the one played: it runs
// through the network host, which plays RED from this game's input, takes BLUE's from the guest
// and streams every tick. Joined, the game plays BLUE: its input goes to the host, and its match
// is set to the host's state each tick, so it draws what the host plays.
#include "match/Match.h"
#include "replay/MatchResult.h"

#include <memory>
#include <optional>
#include <string>

class NetHost;
class NetGuest;

class NetworkSeat {
public:
    /// Hosts on port (empty: the default port; "0": any free one) on every interface, and says
    /// which on stderr. Null, with error saying why, when the port is not a number or cannot be
    /// listened on.
    static std::unique_ptr<NetworkSeat> Host(const std::string& port, std::string& error);
    /// Joins the match hosted at "HOST[:PORT]" as BLUE. Null, with error saying why (no answer,
    /// refused, versions differ), when it cannot.
    static std::unique_ptr<NetworkSeat> Join(const std::string& address, std::string& error);
    ~NetworkSeat();

    /// One tick of match with the players' input, in place of Match::Tick.
    void Tick(Match& match, const TickInput& input);
    /// The charge key went down, in place of Match::StartCharging.
    void StartCharging(Match& match);
    /// The shot from eye, in place of Match::Fire(Match::AimShot(eye)); true when it was fired
    /// here or sent to the host.
    bool Fire(Match& match, const NxVec3& eye);
    /// Hosting: tells every peer the match is over with result. Joined: nothing.
    void Finish(const MatchResult& result);
    /// Joined, once the host has ended the match, quit or gone silent: the run is over.
    bool Over() const;
    /// Joined, once the host has ended the match: the host's final state.
    std::optional<MatchResult> HostResult() const;
    /// The side this game's player plays: RED hosting, BLUE joined.
    Side LocalSide() const { return host ? Side::Red : Side::Blue; }
    /// What the player should know about the network now ("waiting for BLUE to come back, 41 s");
    /// empty when all is well.
    std::string Status() const;

private:
    NetworkSeat() = default;

    std::unique_ptr<NetHost> host;
    std::unique_ptr<NetGuest> guest;
    bool attached = false;
    std::uint32_t mirroredTick = ~0u;
    std::string shownStatus; ///< the last Status() told on stderr
};
