#pragma once
// The narrow search of the arena's policy legacy:hard, and the random policy: 18 candidates
// glanced at once, the best two glanced at again under shaken hands, three variants around the
// best, then the choice played with a hand that shakes after the search.
#include "ai/ComputerPlayer.h"

/// The decision of legacy:hard (level LegacyHard) or of the random policy (level Random) for
/// snapshot, drawing from seed, its simulations on threads threads.
ComputerDecision DecideByGlances(const std::shared_ptr<const BodyShapes>& shapes, ComputerLevel level,
                                 std::uint64_t seed, int threads, const MatchSnapshot& snapshot);
