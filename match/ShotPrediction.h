#pragma once
// What a shot would do: the shot stone's path and the stones it would knock down, found by
// playing the shot in a match of its own built from a snapshot. From a board at rest the
// prediction is exact; from a moving board it is close.
#include "match/Match.h"

#include <array>
#include <functional>
#include <vector>

struct ShotPrediction {
    std::vector<NxVec3> path;                       ///< the shot stone's position after each tick
    std::array<bool, 2 * kStonesPerSide> knocked{}; ///< stone bodies (board order) it would bring down
    std::uint64_t snapshotHash = 0;                 ///< the snapshot it was made from
    Shot shot;                                      ///< the shot it was made for

    /// Plays shot in a match built from snapshot for at most ticks ticks (less once the board
    /// rests); a refused shot predicts nothing (an empty path).
    static ShotPrediction Make(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                               const Shot& shot, int ticks);
    /// The same for a shot of side's stone that play makes on the match built from snapshot
    /// (selecting, charging, releasing through the match's controls); play returns what Fire
    /// did. The path starts at the release. shot stays empty.
    static ShotPrediction Play(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                               Side side, std::int32_t stone, const std::function<bool(Match&)>& play,
                               int ticks);
};
