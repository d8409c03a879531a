#include "ai/ComputerPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

/// A shot in the search's terms: the stone, the horizontal direction of the flick, how steeply
/// it presses down, and the charging ticks.
struct Aim {
    int stone = 0;
    float yaw = 0;       ///< radians from +x towards +z
    float elevation = 0; ///< radians; the eye above the stone
    float ticks = 0;     ///< charging ticks before rounding
};

/// How far one aim of the hand lands from what it meant, as standard deviations.
struct Hand {
    float yaw;       ///< radians
    float elevation; ///< radians
    float ticks;     ///< charging ticks
};

/// What a level searches and how steady it plays.
struct Budget {
    int screened;    ///< candidates glanced at once, exactly
    int finalists;   ///< best screened candidates glanced at again under noise
    int trials;      ///< noisy glances per finalist (the same noise draws for every candidate)
    int refinements; ///< variants around the best finalist, played under the same noise
    Hand hand;       ///< execution noise
};

Budget LevelBudget(ComputerLevel level) {
    switch (level) {
    case ComputerLevel::Easy:
        return {6, 2, 1, 0, {0.08f, 0.08f, 6.0f}};
    case ComputerLevel::Normal:
        return {10, 2, 1, 2, {0.02f, 0.02f, 1.5f}};
    case ComputerLevel::Hard:
    case ComputerLevel::Random: // never searches
        break;
    }
    return {18, 2, 2, 3, {0.002f, 0.002f, 0.2f}};
}

/// Noise of the search's trials, in units of the level's execution noise.
constexpr float kTrialShake = 2.0f;

/// Ranges the candidates are drawn from. A stone flicked hard flies (the board bounces it up), so
/// a stone across the board is hit by a lob: pressed down steeply, a middling charge. Other
/// candidates are gentle moves that keep a stone on the board.
constexpr float kLobLowest = 0.0f;
constexpr float kLobHighest = 1.3f;
constexpr float kLobFewestTicks = 20.0f;
constexpr float kLobMostTicks = 70.0f;
constexpr float kMoveHighest = 0.7f;
constexpr float kMoveMostTicks = 40.0f;
/// The elevations a shaken aim is held to.
constexpr float kLowestAim = -0.2f;
constexpr float kHighestAim = 1.4f;

/// Worth of an outcome to the side to play before the shot: stones falling count as down.
constexpr double kWin = 10000.0;
constexpr double kTheirStoneDown = 100.0;
constexpr double kOurStoneDown = 120.0;
constexpr double kOurFooting = 2.0;   ///< per scene unit of our standing stones' footing
constexpr double kTheirFooting = 1.0; ///< per scene unit of theirs
constexpr double kChargeCost = 0.2;   ///< per charging tick: of two shots that do as well, the gentler

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Side SideToPlay(const MatchSnapshot& snapshot) {
    return snapshot.blueTurn ? Side::Blue : Side::Red;
}

NxVec3 StonePosition(const MatchSnapshot& snapshot, Side side, int stone) {
    const D3DXMATRIX& pose = snapshot.poses[static_cast<std::size_t>(StoneBody(side, stone))];
    return {pose._41, pose._42, pose._43};
}

std::vector<int> StandingStones(const MatchSnapshot& snapshot, Side side) {
    std::vector<int> standing;
    for (int stone = 0; stone < kStonesPerSide; ++stone)
        if (!StoneDown(snapshot, side, stone))
            standing.push_back(stone);
    return standing;
}

int DownBefore(const MatchSnapshot& snapshot, Side side) {
    return kStonesPerSide - static_cast<int>(StandingStones(snapshot, side).size());
}

ShotPlan PlanOf(const MatchSnapshot& snapshot, const Aim& aim) {
    const NxVec3 stone = StonePosition(snapshot, SideToPlay(snapshot), aim.stone);
    const float elevation = std::clamp(aim.elevation, kLowestAim, kHighestAim);
    const int ticks = std::clamp(static_cast<int>(std::lround(aim.ticks)), 0, kMaxChargeTicks);
    return {aim.stone, AimEye(stone, aim.yaw, elevation), ticks};
}

Aim Perturbed(Aim aim, const Hand& noise) {
    aim.yaw += noise.yaw;
    aim.elevation += noise.elevation;
    aim.ticks += noise.ticks;
    return aim;
}

double Worth(const ShotOutcome& outcome, const ShotPlan& plan, const MatchSnapshot& before) {
    const Side me = SideToPlay(before);
    const Side them = me == Side::Red ? Side::Blue : Side::Red;
    const auto m = static_cast<std::size_t>(me);
    const auto t = static_cast<std::size_t>(them);
    const Winner ours = me == Side::Red ? Winner::Red : Winner::Blue;
    const int theirsLost = outcome.down[t] + outcome.falling[t];
    const int oursLost = outcome.down[m] + outcome.falling[m];
    double worth = 0;
    if (outcome.winner == ours ||
        (outcome.winner == Winner::None && theirsLost == kStonesPerSide && oursLost < kStonesPerSide))
        worth += kWin;
    else if (outcome.winner != Winner::None || oursLost == kStonesPerSide)
        worth -= kWin;
    worth += kTheirStoneDown * (theirsLost - DownBefore(before, them));
    worth -= kOurStoneDown * (oursLost - DownBefore(before, me));
    worth += kOurFooting * outcome.footing[m] - kTheirFooting * outcome.footing[t];
    worth -= kChargeCost * plan.chargeTicks;
    return worth;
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

/// Plays a search step: a glance at every aim under every noise draw (none: exactly); the mean
/// worth per aim.
class Evaluator {
public:
    Evaluator(const std::shared_ptr<const BodyShapes>& shapes, const MatchSnapshot& snapshot, int threads)
        : shapes(shapes), snapshot(snapshot), threads(threads) {}

    std::vector<double> MeanWorths(const std::vector<Aim>& aims, const std::vector<Hand>& draws) {
        const int perAim = draws.empty() ? 1 : static_cast<int>(draws.size());
        std::vector<double> worths(aims.size() * static_cast<std::size_t>(perAim));
        ForEachIndex(static_cast<int>(worths.size()), threads, [&](int i) {
            const Aim& aim = aims[static_cast<std::size_t>(i / perAim)];
            const Aim played =
                draws.empty() ? aim : Perturbed(aim, draws[static_cast<std::size_t>(i % perAim)]);
            const ShotPlan plan = PlanOf(snapshot, played);
            worths[static_cast<std::size_t>(i)] =
                Worth(SimulatePlan(shapes, snapshot, plan, SimulationEnd::Glance), plan, snapshot);
        });
        simulations += static_cast<int>(worths.size());
        std::vector<double> means(aims.size());
        for (std::size_t a = 0; a < aims.size(); ++a)
            means[a] = std::accumulate(worths.begin() + static_cast<std::ptrdiff_t>(a * perAim),
                                       worths.begin() + static_cast<std::ptrdiff_t>((a + 1) * perAim), 0.0) /
                       perAim;
        return means;
    }

    int Simulations() const { return simulations; }

private:
    const std::shared_ptr<const BodyShapes>& shapes;
    const MatchSnapshot& snapshot;
    int threads;
    int simulations = 0;
};

/// Indices of values, best first; ties keep the lower index first.
std::vector<std::size_t> Ranking(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    return order;
}

} // namespace

ComputerPlayer::ComputerPlayer(std::shared_ptr<const BodyShapes> shapes, ComputerLevel level,
                               std::uint64_t seed, int threads)
    : shapes(std::move(shapes)), level(level), seed(seed), threads(std::clamp(threads, 1, kMaxThreads)) {}

ComputerDecision ComputerPlayer::Decide(const MatchSnapshot& snapshot) const {
    const Side me = SideToPlay(snapshot);
    const Side them = me == Side::Red ? Side::Blue : Side::Red;
    std::mt19937_64 random(SplitMix(seed ^ SplitMix(snapshot.tick * 2u + static_cast<unsigned>(me))));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);

    std::vector<int> ours = StandingStones(snapshot, me);
    if (ours.empty())
        ours.push_back(snapshot.selectedStone);
    const std::vector<int> theirs = StandingStones(snapshot, them);
    const auto pick = [&](const std::vector<int>& stones) {
        return stones[std::min(stones.size() - 1, static_cast<std::size_t>(unit(random) * stones.size()))];
    };
    const auto between = [&](float lowest, float highest) {
        return lowest + (highest - lowest) * unit(random);
    };
    const auto randomAim = [&](float highestElevation, float mostTicks) {
        Aim aim;
        aim.stone = pick(ours);
        aim.yaw = between(0.0f, 2.0f * kPi);
        aim.elevation = between(0.0f, highestElevation);
        aim.ticks = between(0.0f, mostTicks);
        return aim;
    };

    ComputerDecision decision;
    Aim chosen;
    Evaluator evaluator(shapes, snapshot, threads);
    if (level == ComputerLevel::Random) {
        chosen = randomAim(kLobHighest, static_cast<float>(kMaxChargeTicks));
    } else {
        const Budget budget = LevelBudget(level);
        // Screen: three of four candidates lob a stone of ours straight at one of theirs.
        std::vector<Aim> screened;
        for (int i = 0; i < budget.screened; ++i) {
            Aim aim = randomAim(kMoveHighest, kMoveMostTicks);
            if (!theirs.empty() && i % 4 != 3) {
                const NxVec3 from = StonePosition(snapshot, me, aim.stone);
                const NxVec3 to = StonePosition(snapshot, them, pick(theirs));
                aim.yaw = std::atan2(to.z - from.z, to.x - from.x);
                aim.elevation = between(kLobLowest, kLobHighest);
                aim.ticks = between(kLobFewestTicks, kLobMostTicks);
            }
            screened.push_back(aim);
        }
        const std::vector<double> screenWorths = evaluator.MeanWorths(screened, {});

        // The trials shake the hand twice as hard as it shakes, so that a shot that works only by
        // a hair is not taken.
        std::vector<Hand> draws(static_cast<std::size_t>(budget.trials));
        for (Hand& draw : draws)
            draw = {kTrialShake * budget.hand.yaw * normal(random),
                    kTrialShake * budget.hand.elevation * normal(random),
                    kTrialShake * budget.hand.ticks * normal(random)};

        std::vector<Aim> finalists;
        for (std::size_t index : Ranking(screenWorths))
            if (static_cast<int>(finalists.size()) < budget.finalists)
                finalists.push_back(screened[index]);
        std::vector<double> finalWorths = evaluator.MeanWorths(finalists, draws);
        chosen = finalists[Ranking(finalWorths).front()];
        double chosenWorth = *std::max_element(finalWorths.begin(), finalWorths.end());

        // Refine around the best: small turns, presses and charges, under the same noise draws.
        std::vector<Aim> variants;
        for (int i = 0; i < budget.refinements; ++i) {
            Aim variant = chosen;
            variant.yaw += 0.05f * normal(random);
            variant.elevation += 0.08f * normal(random);
            variant.ticks += 6.0f * normal(random);
            variants.push_back(variant);
        }
        if (!variants.empty()) {
            const std::vector<double> variantWorths = evaluator.MeanWorths(variants, draws);
            const std::size_t best = Ranking(variantWorths).front();
            if (variantWorths[best] > chosenWorth) {
                chosen = variants[best];
                chosenWorth = variantWorths[best];
            }
        }
        chosen = Perturbed(chosen, {budget.hand.yaw * normal(random), budget.hand.elevation * normal(random),
                                    budget.hand.ticks * normal(random)});
    }
    decision.plan = PlanOf(snapshot, chosen);
    decision.predicted = SimulatePlan(shapes, snapshot, decision.plan);
    decision.simulations = evaluator.Simulations() + 1;
    return decision;
}
