#include "ai/GlanceSearch.h"

#include "ai/SearchKit.h"

#include <random>

namespace {

using namespace search;

constexpr float kPi = 3.14159265f;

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

/// legacy:hard's search and hand.
constexpr Budget kBudget{18, 2, 2, 3, {0.002f, 0.002f, 0.2f}};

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

Aim Perturbed(Aim aim, const Hand& noise) {
    aim.yaw += noise.yaw;
    aim.elevation += noise.elevation;
    aim.ticks += noise.ticks;
    return aim;
}

/// Worth of an outcome to the side to play before the shot: stones falling count as down.
constexpr double kWin = 10000.0;
constexpr double kTheirStoneDown = 100.0;
constexpr double kOurStoneDown = 120.0;
constexpr double kOurFooting = 2.0;   ///< per scene unit of our standing stones' footing
constexpr double kTheirFooting = 1.0; ///< per scene unit of theirs
constexpr double kChargeCost = 0.2;   ///< per charging tick: of two shots that do as well, the gentler

double Worth(const ShotOutcome& outcome, const ShotPlan& plan, const MatchSnapshot& before) {
    const auto m = static_cast<std::size_t>(SideToPlay(before));
    const auto t = static_cast<std::size_t>(Opponent(SideToPlay(before)));
    double worth = StonesWorth(BalanceOf(outcome, before), kWin, kTheirStoneDown, kOurStoneDown);
    worth += kOurFooting * outcome.footing[m] - kTheirFooting * outcome.footing[t];
    worth -= kChargeCost * plan.chargeTicks;
    return worth;
}

/// Plays a search step: a glance at every aim under every noise draw (none: exactly); the mean
/// worth per aim.
class Evaluator {
public:
    Evaluator(const std::shared_ptr<const BodyShapes>& bodyShapes, const MatchSnapshot& board,
              int threadCount)
        : shapes(bodyShapes), snapshot(board), threads(threadCount) {}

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

} // namespace

ComputerDecision DecideByGlances(const std::shared_ptr<const BodyShapes>& shapes, ComputerLevel level,
                                 std::uint64_t seed, int threads, const MatchSnapshot& snapshot) {
    const Side me = SideToPlay(snapshot);
    const Side them = me == Side::Red ? Side::Blue : Side::Red;
    std::mt19937_64 random(DecisionSeed(seed, snapshot));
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
        const Budget budget = kBudget;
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
