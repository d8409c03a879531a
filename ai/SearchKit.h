#pragma once
// What the computer's searches share: their random seeds, the board as a snapshot shows it, and
// work spread over threads so that results do not depend on which thread ran what.
#include "ai/ShotPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <numeric>
#include <vector>

namespace search {

inline std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

/// The seed of a player's random draws for the decision on snapshot.
inline std::uint64_t DecisionSeed(std::uint64_t playerSeed, const MatchSnapshot& snapshot) {
    return SplitMix(playerSeed ^ SplitMix(snapshot.tick * 2u + (snapshot.blueTurn ? 1u : 0u)));
}

inline Side SideToPlay(const MatchSnapshot& snapshot) {
    return snapshot.blueTurn ? Side::Blue : Side::Red;
}

inline Side Opponent(Side side) {
    return side == Side::Red ? Side::Blue : Side::Red;
}

inline NxVec3 StonePosition(const MatchSnapshot& snapshot, Side side, int stone) {
    const D3DXMATRIX& pose = snapshot.poses[static_cast<std::size_t>(StoneBody(side, stone))];
    return {pose._41, pose._42, pose._43};
}

inline std::vector<int> StandingStones(const MatchSnapshot& snapshot, Side side) {
    std::vector<int> standing;
    for (int stone = 0; stone < kStonesPerSide; ++stone)
        if (!StoneDown(snapshot, side, stone))
            standing.push_back(stone);
    return standing;
}

inline int DownBefore(const MatchSnapshot& snapshot, Side side) {
    return kStonesPerSide - static_cast<int>(StandingStones(snapshot, side).size());
}

/// What a shot's outcome changes for the side to play of the board before it.
struct Balance {
    int result = 0;     ///< +1: it wins the match, -1: it loses it, 0: the match goes on
    int theirsLost = 0; ///< the other side's stones down or falling that stood before
    int oursLost = 0;   ///< the side's own stones down or falling that stood before
};

inline Balance BalanceOf(const ShotOutcome& outcome, const MatchSnapshot& before) {
    const Side me = SideToPlay(before);
    const Side them = Opponent(me);
    const auto m = static_cast<std::size_t>(me);
    const auto t = static_cast<std::size_t>(them);
    const Winner ours = me == Side::Red ? Winner::Red : Winner::Blue;
    const int theirsLost = outcome.down[t] + outcome.falling[t];
    const int oursLost = outcome.down[m] + outcome.falling[m];
    Balance balance;
    if (outcome.winner == ours ||
        (outcome.winner == Winner::None && theirsLost == kStonesPerSide && oursLost < kStonesPerSide))
        balance.result = 1;
    else if (outcome.winner != Winner::None || oursLost == kStonesPerSide)
        balance.result = -1;
    balance.theirsLost = theirsLost - DownBefore(before, them);
    balance.oursLost = oursLost - DownBefore(before, me);
    return balance;
}

/// The stones' part of a shot's worth: win times the result, plus theirStone for each stone of
/// theirs lost, less ourStone for each of ours.
inline double StonesWorth(const Balance& balance, double win, double theirStone, double ourStone) {
    double worth = win * balance.result;
    worth += theirStone * balance.theirsLost;
    worth -= ourStone * balance.oursLost;
    return worth;
}

/// A shot in the search's terms: the stone, the horizontal direction of the flick, how steeply
/// it presses down, and the charging ticks.
struct Aim {
    int stone = 0;
    float yaw = 0;       ///< radians from +x towards +z
    float elevation = 0; ///< radians; the eye above the stone
    float ticks = 0;     ///< charging ticks before rounding
};

/// The elevations an aim is held to.
constexpr float kLowestAim = -0.2f;
constexpr float kHighestAim = 1.4f;

/// The plan that carries aim out on snapshot's board: elevation held to the range above, the
/// charge rounded and held to 0..kMaxChargeTicks.
inline ShotPlan PlanOf(const MatchSnapshot& snapshot, const Aim& aim) {
    const NxVec3 stone = StonePosition(snapshot, SideToPlay(snapshot), aim.stone);
    const float elevation = std::clamp(aim.elevation, kLowestAim, kHighestAim);
    const int ticks = std::clamp(static_cast<int>(std::lround(aim.ticks)), 0, kMaxChargeTicks);
    return {aim.stone, AimEye(stone, aim.yaw, elevation), ticks};
}

/// Runs work(i) for i in [0, count) on up to `threads` threads (the caller's included). Each i
/// writes only its own result, so the results do not depend on which thread ran what.
template <typename Work>
void ForEachIndex(int count, int threads, const Work& work) {
    std::atomic<int> next{0};
    const auto drain = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    if (threads > 1 && count > 1) {
        std::future<void> helper = std::async(std::launch::async, drain);
        drain();
        helper.get();
    } else {
        drain();
    }
}

/// Indices of values, best first; ties keep the lower index first.
inline std::vector<std::size_t> Ranking(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    return order;
}

} // namespace search
