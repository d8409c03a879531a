#pragma once
// This game joined a network match and plays BLUE: its input goes to the host, and its match is set
// to the host's state each tick, so it draws what the host plays. BLUE's own stone choice and gauge
// show at once, and its shot carries them, so it plays the same however late it arrives on a board
// at rest. A played run ticks while the host's tick it has seen is ahead of its own, so BLUE acts at
// the host's tick its file names, whatever the network's delay.
#include "game/links/NetworkLink.h"

#include <cstdint>
#include <memory>

class NetGuest;

class GuestLink final : public NetworkLink {
public:
    /// Ticks of the host's a joined game waits for its shot to pass the turn before it may act again.
    static constexpr std::uint32_t kShotAnswerTicks = 180;

    /// Joins the match hosted at "HOST[:PORT]" as BLUE. Null, with *message saying why (no answer,
    /// refused, versions differ), when it cannot.
    static std::unique_ptr<GuestLink> Join(const std::string& address, std::string* message);
    ~GuestLink() override;

    bool TickDue(Match& match) override;
    /// Sends BLUE's stone choice on its turn and mirrors the host's state into match.
    void Tick(Match& match, const TickInput& input) override;
    void StartCharging(Match& match) override;
    /// Sends BLUE's shot from eye to the host.
    bool Fire(Match& match, const NxVec3& eye) override;
    /// Asks the host to restart, which checks it as any action.
    void Restart(Match& match) override;
    /// BLUE is this game's.
    bool PlaysHere(Side side) const override { return side == Side::Blue; }
    /// "connected to the host, ping 3 ms", "the host quit the match", ...
    std::string Status() const override;
    void Finish(const MatchResult&) override { StopKeeping(); }
    /// Once the host has ended the match, quit or gone silent.
    bool Over() const override;
    /// The host's final state, once it has ended the match.
    std::optional<MatchResult> HostResult() const override;

private:
    GuestLink() = default;
    void Pump(int milliseconds) override;
    void ServiceNetwork(Match& match) override;
    Phase CurrentPhase() const override;
    /// Sets match to the host's last state with BLUE's own selection and gauge over it.
    void Mirror(Match& match);

    std::unique_ptr<NetGuest> guest;
    std::uint32_t ticksPlayed = 0;  ///< ticks this game has played
    std::int32_t blueStone = -1;    ///< BLUE's stone as chosen here on its turn; -1: the host's
    std::optional<float> blueGauge; ///< BLUE's gauge while it charges here
    /// The host's tick when BLUE's shot was sent, until it passes the turn.
    std::optional<std::uint32_t> shotAt;
};
