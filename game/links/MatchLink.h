#pragma once
// Where the match runs: on this computer, at this game as the host of a network match, or at the
// host while this game mirrors it. The game ticks and acts on its match through its link alone, so
// a new way of running a match is one more link.
#include "match/Match.h"
#include "replay/MatchResult.h"

#include <optional>
#include <string>

class MatchLink {
public:
    virtual ~MatchLink() = default;

    /// Takes what arrived; in a played run, whether the game plays a tick now (a link timed by a
    /// network says when).
    virtual bool TickDue(Match& match) = 0;
    /// One tick of match with the players' input.
    virtual void Tick(Match& match, const TickInput& input) = 0;
    /// The charge control went down.
    virtual void StartCharging(Match& match) = 0;
    /// The shot from eye at the selected stone of the side to play; true when it was fired (or
    /// sent to where the match runs).
    virtual bool Fire(Match& match, const NxVec3& eye) = 0;
    /// Restart after a win.
    virtual void Restart(Match& match) = 0;

    /// True when this game's player may play side (the computer's seats aside).
    virtual bool PlaysHere(Side side) const = 0;
    /// True when the match goes on elsewhere too: a menu cannot pause it.
    virtual bool Networked() const = 0;
    /// The link's state for the HUD's network line; empty for none.
    virtual std::string Status() const = 0;
    /// The run ends with result: a host tells its peers (once).
    virtual void Finish(const MatchResult& result) = 0;
    /// True once the match cannot go on here (the host ended it or went, the guest did not return).
    virtual bool Over() const = 0;
    /// The result the host told, once it ended the match; none otherwise.
    virtual std::optional<MatchResult> HostResult() const = 0;
};
