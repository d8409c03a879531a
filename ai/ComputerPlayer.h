#pragma once
// The computer player: from a resting board it searches for the shot of the side to play that
// does the most good. It screens many candidate shots on a cheap model of the board (ShotScreen),
// plays the most promising few exactly to rest on matches of its own (SimulatePlan), and takes
// the best of those, a shot that moves nothing only when everything else is clearly worse. Hard
// and expert draw their hand's error before the evaluation, so the shot evaluated is the shot
// played; easy and normal miss like people: their hand errs after the choice, more for strong
// and long shots, and now and then they misjudge which shot is best. Deterministic: the same
// snapshot and seed give the same decision on any machine and with one or two threads.
#include "ai/ComputerLevel.h"
#include "ai/ShotPlan.h"

#include <cstdint>
#include <memory>

/// What the computer will play, and what that does.
struct ComputerDecision {
    ShotPlan plan;         ///< the shot as the game's controls play it, execution noise included
    ShotOutcome predicted; ///< what plan does on the board (exact: the same physics, the same start)
    int simulations = 0;   ///< shots simulated to decide, the last one for `predicted` included
    int exact = 0;         ///< of simulations, those played exactly to rest on the match core
};

class ComputerPlayer {
public:
    /// Most threads a search runs on (the calling thread included).
    static constexpr int kMaxThreads = 2;

    /// A player of level that draws its randomness from seed; its searches run on threads threads
    /// (1 or kMaxThreads). shapes: the board's shapes, shared read-only with the game's matches.
    ComputerPlayer(std::shared_ptr<const BodyShapes> shapes, ComputerLevel level, std::uint64_t seed,
                   int threads = kMaxThreads);

    /// The shot the side to play of snapshot plays. snapshot: a board at rest (Match::AtRest)
    /// with no winner and a standing stone of the side to play. Blocks while it searches; safe to
    /// call from any thread, several at once.
    ComputerDecision Decide(const MatchSnapshot& snapshot) const;

    ComputerLevel Level() const { return level; }

private:
    std::shared_ptr<const BodyShapes> shapes;
    ComputerLevel level;
    std::uint64_t seed;
    int threads;
};
