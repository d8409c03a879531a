#pragma once
// This game hosts the network match: its own match is the one played. It runs through the network
// host, which plays RED from this game's input, takes BLUE's from the guest, checks it against
// the rules and streams every tick. A played run ticks while the guest is seated.
#include "game/links/NetworkLink.h"

#include <chrono>
#include <memory>

class NetHost;

class HostLink final : public NetworkLink {
public:
    /// How long a host waits for a guest that left to come back, unless told otherwise.
    static constexpr std::chrono::milliseconds kRejoinWindow{60000};

    /// Hosts on "[ADDRESS:]PORT" (empty: the default port; port "0": any free one; ADDRESS: the
    /// IPv4 address of one interface to listen on, every interface without it), and says which
    /// port on stderr. A guest that leaves may come back within rejoinWindow; after it the match
    /// is over. Null, with *message saying why, when the text is not a port or an address, or the
    /// port cannot be listened on.
    static std::unique_ptr<HostLink> Start(const std::string& where, std::string* message,
                                           std::chrono::milliseconds rejoinWindow = kRejoinWindow);
    ~HostLink() override;

    bool TickDue(Match& match) override;
    void Tick(Match& match, const TickInput& input) override;
    void StartCharging(Match& match) override;
    bool Fire(Match& match, const NxVec3& eye) override;
    /// Restarts the match after a win for both games.
    void Restart(Match& match) override;
    /// RED is this game's.
    bool PlaysHere(Side side) const override { return side == Side::Red; }
    /// "waiting for BLUE to join on UDP port 27615", "BLUE connected, ping 3 ms", "BLUE left;
    /// waiting 41 s for it to come back", ...
    std::string Status() const override;
    /// Tells every peer the match is over with result (once), and the network's counts on stderr.
    void Finish(const MatchResult& result) override;
    /// Once the guest that left did not come back within the rejoin window.
    bool Over() const override;
    std::optional<MatchResult> HostResult() const override { return std::nullopt; }
    /// The UDP port listened on.
    std::uint16_t Port() const;

private:
    HostLink() = default;
    void Pump(int milliseconds) override;
    void ServiceNetwork(Match& match) override;
    Phase CurrentPhase() const override;

    std::unique_ptr<NetHost> host;
    std::chrono::milliseconds rejoinWindow = kRejoinWindow;
    bool attached = false;
    bool finished = false;
};
