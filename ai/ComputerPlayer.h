#pragma once
// The computer player: from a resting board it searches for the shot of the side to play that
// does the most good, playing candidate shots on matches of its own, then plays it with a hand as
// steady as its level. Deterministic: the same snapshot and seed give the same decision on any
// machine and with one or two threads.
#include "ai/ComputerLevel.h"
#include "ai/ShotPlan.h"

#include <cstdint>
#include <memory>

/// What the computer will play, and what that does.
struct ComputerDecision {
    ShotPlan plan;         ///< the shot as the game's controls play it, execution noise included
    ShotOutcome predicted; ///< what plan does on the board (exact: the same physics, the same start)
    int simulations = 0;   ///< shots simulated to decide, the last one for `predicted` included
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
