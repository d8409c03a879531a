/*
 * Runs the match in this process alone: every call goes straight to Match, a tick is due whenever
 * asked, and both sides play here.
 */
#pragma once
// The match on this computer alone: every action goes straight to it.
#include "game/links/MatchLink.h"

class LocalLink final : public MatchLink {
public:
    bool TickDue(Match&) override { return true; }
    void Tick(Match& match, const TickInput& input) override { match.Tick(input); }
    void StartCharging(Match& match) override { match.StartCharging(); }
    // Match aims the shot from eye and fires it at once. The result is Match::Fire's answer.
    bool Fire(Match& match, const NxVec3& eye) override { return match.Fire(match.AimShot(eye)); }
    void Restart(Match& match) override { match.Restart(); }
    bool PlaysHere(Side) const override { return true; }
    bool Networked() const override { return false; }
    std::string Status() const override { return {}; }
    void Finish(const MatchResult&) override {}
    bool Over() const override { return false; }
    std::optional<MatchResult> HostResult() const override { return std::nullopt; }
};
