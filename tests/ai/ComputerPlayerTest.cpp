// The computer player: deterministic decisions, exact predictions, shots that do good and are
// never idle, and hands that err like people's.
#include "ai/ComputerPlayer.h"
#include "AiFixture.h"

TEST(ComputerPlayerTest, DecidesTheSameAcrossRunsAndThreadCounts) {
    const MatchSnapshot start = RestingStart();
    for (const ComputerLevel level : {ComputerLevel::Normal, ComputerLevel::Hard, ComputerLevel::Random}) {
        const ComputerDecision twoThreads = ComputerPlayer(MediaShapes(), level, 42, 2).Decide(start);
        const ComputerDecision again = ComputerPlayer(MediaShapes(), level, 42, 2).Decide(start);
        const ComputerDecision oneThread = ComputerPlayer(MediaShapes(), level, 42, 1).Decide(start);
        EXPECT_EQ(twoThreads.plan, again.plan) << ComputerPolicyName(level);
        EXPECT_EQ(twoThreads.plan, oneThread.plan) << ComputerPolicyName(level);
        EXPECT_EQ(twoThreads.predicted, oneThread.predicted) << ComputerPolicyName(level);
        EXPECT_EQ(twoThreads.simulations, oneThread.simulations) << ComputerPolicyName(level);
    }
}

TEST(ComputerPlayerTest, AnotherSeedOrTickDecidesOtherwise) {
    const MatchSnapshot start = RestingStart();
    MatchSnapshot later = start;
    later.tick += 1;
    const ComputerPlayer player(MediaShapes(), ComputerLevel::Random, 1);
    EXPECT_FALSE(player.Decide(start).plan ==
                 ComputerPlayer(MediaShapes(), ComputerLevel::Random, 2).Decide(start).plan);
    EXPECT_FALSE(player.Decide(start).plan == player.Decide(later).plan);
}

TEST(ComputerPlayerTest, PlansAShotTheMatchTakesAndPredictsItsOutcomeExactly) {
    for (const ComputerLevel level :
         {ComputerLevel::Easy, ComputerLevel::Hard, ComputerLevel::Random, ComputerLevel::LegacyHard}) {
        Match match(MediaShapes());
        TickUntilRest(match);
        // BLUE answers a first RED shot, on a board that is no longer the start.
        ASSERT_TRUE(CarryOutPlan(match, {3, AimEye(RedStart(3), 0.1f, 0.3f), 70}));
        TickUntilRest(match);
        const ComputerDecision decision = ComputerPlayer(MediaShapes(), level, 5).Decide(match.Snapshot());
        EXPECT_FALSE(match.IsDown(Side::Blue, decision.plan.stone)) << ComputerPolicyName(level);
        EXPECT_GE(decision.plan.chargeTicks, 0);
        EXPECT_LE(decision.plan.chargeTicks, kMaxChargeTicks);
        ASSERT_TRUE(CarryOutPlan(match, decision.plan)) << ComputerPolicyName(level);
        const std::uint32_t fired = match.Ticks();
        TickUntilRest(match);
        EXPECT_EQ(decision.predicted.ticks, match.Ticks() - fired) << ComputerPolicyName(level);
        EXPECT_EQ(decision.predicted.bodyHash, match.BodyHash()) << ComputerPolicyName(level);
        EXPECT_EQ(decision.predicted.down[1], match.DownCount(Side::Blue)) << ComputerPolicyName(level);
    }
}

TEST(ComputerPlayerTest, TheSearchingLevelsSpendTheirBudgetInOrder) {
    const MatchSnapshot start = RestingStart();
    const int easy = ComputerPlayer(MediaShapes(), ComputerLevel::Easy, 3).Decide(start).simulations;
    const int normal = ComputerPlayer(MediaShapes(), ComputerLevel::Normal, 3).Decide(start).simulations;
    const ComputerDecision hardDecision = ComputerPlayer(MediaShapes(), ComputerLevel::Hard, 3).Decide(start);
    const int hard = hardDecision.simulations;
    EXPECT_EQ(ComputerPlayer(MediaShapes(), ComputerLevel::Random, 3).Decide(start).simulations, 1);
    EXPECT_LT(easy, normal);
    EXPECT_LT(normal, hard);
    EXPECT_GE(hardDecision.exact, 2) << "the finalists are played to rest";
    EXPECT_LT(hardDecision.exact * 10, hardDecision.simulations) << "most candidates are only screened";
}

TEST(ComputerPlayerTest, TheSearchingLevelsNeverPassOnAFullBoard) {
    // A flick that moves no stone is the easy way out of a crowded board; every level moves one.
    const MatchSnapshot start = RestingStart();
    for (const ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard})
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            const ComputerDecision decision = ComputerPlayer(MediaShapes(), level, seed).Decide(start);
            EXPECT_GE(decision.predicted.travel, 1.0f) << ComputerPolicyName(level) << " seed " << seed;
        }
}

TEST(ComputerPlayerTest, EasyMissesWhereHardHits) {
    // From the start both sides' stones are in reach of a lob; hard plays what it found, easy's
    // hand and judgement err.
    const MatchSnapshot start = RestingStart();
    int hits[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        hits[0] +=
            ComputerPlayer(MediaShapes(), ComputerLevel::Easy, seed).Decide(start).predicted.down[1] > 0;
        hits[1] +=
            ComputerPlayer(MediaShapes(), ComputerLevel::Hard, seed).Decide(start).predicted.down[1] > 0;
    }
    EXPECT_LT(hits[0], hits[1]);
    EXPECT_GE(hits[1], 3);
}

TEST(ComputerPlayerTest, HardLosesFewerStonesThanRandomFromTheStart) {
    // Across the board only a rare lob hits and most hard flicks fly off the board: the search
    // keeps its stones where a random player throws them away.
    const MatchSnapshot start = RestingStart();
    int lost[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        lost[0] += ComputerPlayer(MediaShapes(), ComputerLevel::Hard, seed).Decide(start).predicted.down[0];
        lost[1] += ComputerPlayer(MediaShapes(), ComputerLevel::Random, seed).Decide(start).predicted.down[0];
    }
    EXPECT_LT(lost[0], lost[1]);
    EXPECT_LE(lost[0], 1);
}
