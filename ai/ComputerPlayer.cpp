#include "ai/ComputerPlayer.h"

#include "ai/GlanceSearch.h"
#include "ai/SearchKit.h"
#include "ai/ShotScreen.h"

#include <random>

namespace {

using namespace search;

constexpr float kPi = 3.14159265f;

/// How a level searches and how its hand errs.
struct Style {
    int screened;   ///< candidates screened first
    int refined;    ///< variants screened around the best few of them
    int finalists;  ///< best screened candidates played exactly to rest in a round
    int rounds;     ///< rounds of finals at most
    bool steady;    ///< the hand's error is drawn before the evaluation: what is evaluated is played
    float aim;      ///< yaw error (standard deviation, radians) of a full-power shot at kReach
    float charge;   ///< charge timing error (standard deviation, ticks) of a kLongCharge charge
    float misjudge; ///< chance that the shot chosen is not the one the search found best
};

Style LevelStyle(ComputerLevel level) {
    switch (level) {
    case ComputerLevel::Easy:
        return {24, 0, 2, 1, false, 0.10f, 6.0f, 0.3f};
    case ComputerLevel::Normal:
        return {60, 20, 4, 1, false, 0.02f, 1.5f, 0.06f};
    case ComputerLevel::Expert:
        return {320, 160, 6, 5, true, 0.004f, 0.5f, 0.0f};
    case ComputerLevel::Hard:
    case ComputerLevel::Random:
    case ComputerLevel::LegacyHard:
        break;
    }
    return {128, 64, 4, 4, true, 0.006f, 0.8f, 0.0f};
}

/// Distance (scene units) and charge (ticks) at which a hand errs by its level's aim and charge.
constexpr float kReach = 50.0f;
constexpr float kLongCharge = 60.0f;

/// Candidate ranges. A stone flicked hard flies (the board bounces it up), so a stone across the
/// board is hit by a lob: pressed down steeply, a middling charge. Other candidates move a stone
/// of ours to better footing.
constexpr float kAttackHighest = 1.3f;
constexpr float kAttackFewestTicks = 12.0f;
constexpr float kAttackMostTicks = 85.0f;
constexpr float kAttackSpread = 0.05f; ///< yaw around the line to the target, radians
constexpr float kMoveHighest = 0.7f;
constexpr float kMoveFewestTicks = 8.0f;
constexpr float kMoveMostTicks = 40.0f;
/// Of every five first candidates, this many attack a stone of theirs.
constexpr int kAttacksInFive = 4;
/// Best first candidates refined, and the spread of the variants around each.
constexpr int kRefinedSeeds = 4;
constexpr float kRefineYaw = 0.03f;
constexpr float kRefineElevation = 0.06f;
constexpr float kRefineTicks = 3.0f;

/// A shot whose stones all end within this of where they rested (scene units) moves nothing: a
/// pass. It is played only when every other shot is worse by more than kPassMargin.
constexpr float kPassTravel = 1.0f;
constexpr double kPassMargin = 60.0;
/// The finals end once an exact outcome is worth at least the best screen left less this.
constexpr double kPromiseMargin = 50.0;

/// Worth of an outcome to the side to play before the shot: stones falling count as down.
constexpr double kWin = 10000.0;
constexpr double kTheirStoneDown = 100.0;
constexpr double kOurStoneDown = 120.0;
/// The next shot: a stone teetering on the edge is one push from down, and footing keeps a stone
/// out of reach of the pushes to come.
constexpr double kTheirTeetering = 30.0;
constexpr double kOurTeetering = 36.0;
/// Two stones side by side go down to one shot.
constexpr double kTheirHuddled = 10.0;
constexpr double kOurHuddled = 15.0;
constexpr double kOurFooting = 1.5;   ///< per scene unit of our standing stones' footing
constexpr double kTheirFooting = 1.0; ///< per scene unit of theirs

double Worth(const ShotOutcome& outcome, const MatchSnapshot& before) {
    const auto m = static_cast<std::size_t>(SideToPlay(before));
    const auto t = static_cast<std::size_t>(Opponent(SideToPlay(before)));
    double worth = StonesWorth(BalanceOf(outcome, before), kWin, kTheirStoneDown, kOurStoneDown);
    worth += kTheirTeetering * outcome.teetering[t] - kOurTeetering * outcome.teetering[m];
    worth += kTheirHuddled * outcome.huddled[t] - kOurHuddled * outcome.huddled[m];
    worth += kOurFooting * outcome.footing[m] - kTheirFooting * outcome.footing[t];
    return worth;
}

/// A candidate: the aim meant, how far its target lies, and the aim played.
struct Candidate {
    Aim meant;
    float reach = kReach; ///< horizontal distance to the stone aimed at (scene units)
    Aim played;
};

/// A candidate's result: worth and whether it is a pass.
struct Judged {
    double worth = 0;
    bool pass = false;
};

Judged Judge(const ShotOutcome& outcome, const MatchSnapshot& before) {
    return {Worth(outcome, before), outcome.travel < kPassTravel};
}

/// The index of the best of judged, a pass only when it beats every other by kPassMargin; -1 for
/// none.
int Best(const std::vector<Judged>& judged) {
    int bestMove = -1;
    int bestPass = -1;
    for (int i = 0; i < static_cast<int>(judged.size()); ++i) {
        int& best = judged[static_cast<std::size_t>(i)].pass ? bestPass : bestMove;
        if (best < 0 ||
            judged[static_cast<std::size_t>(i)].worth > judged[static_cast<std::size_t>(best)].worth)
            best = i;
    }
    if (bestMove < 0)
        return bestPass;
    if (bestPass >= 0 && judged[static_cast<std::size_t>(bestPass)].worth >
                             judged[static_cast<std::size_t>(bestMove)].worth + kPassMargin)
        return bestPass;
    return bestMove;
}

/// Draws a hand's errors: aim errs more the stronger the charge and the farther the target, the
/// charge's timing more the longer it is held.
class Hand {
public:
    Hand(const Style& levelStyle, std::mt19937_64& draws) : style(levelStyle), random(draws) {}

    Aim Played(const Aim& meant, float reach) {
        const float power =
            GaugeAfterCharging(std::clamp(static_cast<int>(std::lround(meant.ticks)), 0, kMaxChargeTicks)) /
            kGaugeMax;
        const float yaw = style.aim * (0.4f + 0.6f * power) * (0.5f + 0.5f * reach / kReach);
        const float ticks = style.charge * (0.5f + 0.5f * std::max(meant.ticks, 0.0f) / kLongCharge);
        Aim played = meant;
        played.yaw += yaw * normal(random);
        played.elevation += 0.5f * yaw * normal(random);
        played.ticks += ticks * normal(random);
        return played;
    }

private:
    const Style& style;
    std::mt19937_64& random;
    std::normal_distribution<float> normal{0.0f, 1.0f};
};

} // namespace

ComputerPlayer::ComputerPlayer(std::shared_ptr<const BodyShapes> bodyShapes, ComputerLevel playerLevel,
                               std::uint64_t playerSeed, int threadCount)
    : shapes(std::move(bodyShapes)), level(playerLevel), seed(playerSeed),
      threads(std::clamp(threadCount, 1, kMaxThreads)) {}

ComputerDecision ComputerPlayer::Decide(const MatchSnapshot& snapshot) const {
    if (level == ComputerLevel::Random || level == ComputerLevel::LegacyHard)
        return DecideByGlances(shapes, level, seed, threads, snapshot);

    const Style style = LevelStyle(level);
    const Side me = SideToPlay(snapshot);
    std::mt19937_64 random(DecisionSeed(seed, snapshot));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Hand hand(style, random);

    std::vector<int> ours = StandingStones(snapshot, me);
    if (ours.empty())
        ours.push_back(snapshot.selectedStone);
    const std::vector<int> theirs = StandingStones(snapshot, Opponent(me));
    const auto pick = [&](const std::vector<int>& stones) {
        return stones[std::min(stones.size() - 1, static_cast<std::size_t>(unit(random) * stones.size()))];
    };
    const auto between = [&](float lowest, float highest) {
        return lowest + (highest - lowest) * unit(random);
    };
    const auto withHand = [&](Candidate candidate) {
        candidate.played = style.steady ? hand.Played(candidate.meant, candidate.reach) : candidate.meant;
        return candidate;
    };

    // First candidates: most lob a stone of ours at one of theirs, the rest move one of ours.
    std::vector<Candidate> candidates;
    for (int i = 0; i < style.screened; ++i) {
        Candidate candidate;
        candidate.meant.stone = pick(ours);
        if (!theirs.empty() && i % 5 < kAttacksInFive) {
            const NxVec3 from = StonePosition(snapshot, me, candidate.meant.stone);
            const NxVec3 to = StonePosition(snapshot, Opponent(me), pick(theirs));
            candidate.meant.yaw = std::atan2(to.z - from.z, to.x - from.x) + kAttackSpread * normal(random);
            candidate.meant.elevation = between(0.0f, kAttackHighest);
            candidate.meant.ticks = between(kAttackFewestTicks, kAttackMostTicks);
            candidate.reach = std::hypot(to.x - from.x, to.z - from.z);
        } else {
            candidate.meant.yaw = between(0.0f, 2.0f * kPi);
            candidate.meant.elevation = between(0.0f, kMoveHighest);
            candidate.meant.ticks = between(kMoveFewestTicks, kMoveMostTicks);
        }
        candidates.push_back(withHand(candidate));
    }

    std::vector<ShotPlan> plans;
    std::vector<Judged> screens;
    const auto screen = [&](std::size_t from) {
        plans.resize(candidates.size());
        screens.resize(candidates.size());
        ForEachIndex(static_cast<int>(candidates.size() - from), threads, [&](int i) {
            const std::size_t c = from + static_cast<std::size_t>(i);
            plans[c] = PlanOf(snapshot, candidates[c].played);
            screens[c] = Judge(ScreenPlan(*shapes, snapshot, plans[c]), snapshot);
        });
    };
    screen(0);
    const std::size_t firstCount = candidates.size();
    // Worths ranked with passes last, so that refinement and the finals look at moves first.
    const auto ranked = [&] {
        std::vector<double> keys(screens.size());
        for (std::size_t i = 0; i < screens.size(); ++i)
            keys[i] = screens[i].worth - (screens[i].pass ? 2 * kWin : 0.0);
        return Ranking(keys);
    };

    // Variants around the best few.
    if (style.refined > 0) {
        const std::vector<std::size_t> order = ranked();
        const int seeds = std::min<int>(kRefinedSeeds, static_cast<int>(order.size()));
        for (int i = 0; i < style.refined; ++i) {
            Candidate variant = candidates[order[static_cast<std::size_t>(i % seeds)]];
            variant.meant.yaw += kRefineYaw * normal(random);
            variant.meant.elevation += kRefineElevation * normal(random);
            variant.meant.ticks += kRefineTicks * normal(random);
            candidates.push_back(withHand(variant));
        }
        screen(firstCount);
    }

    // The finals, in rounds: the best distinct plans not yet played, played exactly to rest, until
    // one of them does about as well as the screen promises of the best left (or the rounds run
    // out). The best pass joins the first round when the screen found it clearly better than
    // every move.
    std::vector<std::size_t> distinct;
    for (std::size_t index : ranked())
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](std::size_t d) { return plans[d] == plans[index]; }))
            distinct.push_back(index);
    const int screenedBest = Best(screens);
    if (screenedBest >= 0 && screens[static_cast<std::size_t>(screenedBest)].pass) {
        distinct.erase(std::find(distinct.begin(), distinct.end(), static_cast<std::size_t>(screenedBest)));
        distinct.insert(distinct.begin(), static_cast<std::size_t>(screenedBest));
    }
    std::vector<std::size_t> finalists;
    std::vector<ShotOutcome> exact;
    std::vector<Judged> finals;
    for (int round = 0; round < style.rounds && finalists.size() < distinct.size(); ++round) {
        const std::size_t first = finalists.size();
        const std::size_t last = std::min(distinct.size(), first + static_cast<std::size_t>(style.finalists));
        finalists.insert(finalists.end(), distinct.begin() + static_cast<std::ptrdiff_t>(first),
                         distinct.begin() + static_cast<std::ptrdiff_t>(last));
        exact.resize(last);
        finals.resize(last);
        ForEachIndex(static_cast<int>(last - first), threads, [&](int i) {
            const std::size_t f = first + static_cast<std::size_t>(i);
            exact[f] = SimulatePlan(shapes, snapshot, plans[finalists[f]]);
            finals[f] = Judge(exact[f], snapshot);
        });
        if (last == distinct.size() || finals[static_cast<std::size_t>(Best(finals))].worth >=
                                           screens[distinct[last]].worth - kPromiseMargin)
            break;
    }

    ComputerDecision decision;
    decision.simulations = static_cast<int>(candidates.size() + finalists.size());
    decision.exact = static_cast<int>(finalists.size());
    const auto chosen = static_cast<std::size_t>(std::max(Best(finals), 0));
    // Drawn at every decision of every level, whether it misjudges or not.
    const bool misjudged = unit(random) < style.misjudge;
    const std::size_t misjudgedPick = static_cast<std::size_t>(unit(random) * static_cast<float>(firstCount));
    if (style.steady) {
        decision.plan = plans[finalists[chosen]];
        decision.predicted = exact[chosen];
        return decision;
    }
    // A person's shot: now and then one that only looked good, then the hand's error.
    Candidate meant = candidates[finalists[chosen]];
    if (misjudged) {
        const std::vector<std::size_t> firstOrder = ranked();
        std::vector<std::size_t> plausible;
        for (std::size_t index : firstOrder)
            if (index < firstCount && !screens[index].pass)
                plausible.push_back(index);
        if (!plausible.empty())
            meant = candidates[plausible[std::min(plausible.size() - 1,
                                                  misjudgedPick % (plausible.size() / 4 + 1))]];
    }
    decision.plan = PlanOf(snapshot, hand.Played(meant.meant, meant.reach));
    decision.predicted = SimulatePlan(shapes, snapshot, decision.plan);
    ++decision.simulations;
    ++decision.exact;
    return decision;
}
