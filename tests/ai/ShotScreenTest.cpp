// The screening look at a shot against the exact outcome of the same shot on the match.
#include "ai/ShotScreen.h"
#include "AiFixture.h"

// ScreenPlan is a quicker look than SimulatePlan. For each side, the stones it sees down plus
// those still falling must equal the exact down count, and both must agree on whether travel is
// below 1.
TEST(ShotScreenTest, ClearShotsScreenAsTheyPlay) {
    const MatchSnapshot start = RestingStart();
    const struct {
        ShotPlan plan;
        const char* what;
    } cases[] = {{{1, AimEye(RedStart(1), 3.1f, 0.4f), 60}, "a light stone off its own edge"},
                 {{2, AimEye(RedStart(2), 0.3f, 0.0f), 0}, "the weakest flick"},
                 {{4, AimEye(RedStart(4), 0.0f, 0.2f), 10}, "a gentle push along the board"},
                 {{0, AimEye(RedStart(0), -1.5708f, 0.1f), 50}, "the corner stone over the side"}};
    for (const auto& c : cases) {
        const ShotOutcome exact = SimulatePlan(MediaShapes(), start, c.plan);
        const ShotOutcome screened = ScreenPlan(*MediaShapes(), start, c.plan);
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(screened.down[side] + screened.falling[side], exact.down[side])
                << c.what << " side " << side;
        // Only the side of the 1.0 threshold has to agree, not the distance itself.
        EXPECT_EQ(screened.travel < 1.0f, exact.travel < 1.0f) << c.what;
        // The screen stops within kScreenTickCap ticks and never reports rest.
        EXPECT_LE(screened.ticks, kScreenTickCap) << c.what;
        EXPECT_FALSE(screened.rested);
    }
}

TEST(ShotScreenTest, AStoneThatIsDownIsNotInTheLook) {
    // RED's stone 1 knocked off first; a RED shot at its place later moves nothing of it.
    Match match(MediaShapes());
    TickUntilRest(match);
    ASSERT_TRUE(CarryOutPlan(match, {1, AimEye(RedStart(1), 3.1f, 0.4f), 60}));
    TickUntilRest(match);
    ASSERT_TRUE(match.IsDown(Side::Red, 1));
    ASSERT_TRUE(CarryOutPlan(match, {2, AimEye(BlueStart(2), 0.3f, 0.0f), 0}));
    TickUntilRest(match);
    const ShotOutcome screened =
        ScreenPlan(*MediaShapes(), match.Snapshot(), {0, AimEye(RedStart(0), 0.0f, 0.2f), 5});
    // The screen still counts RED's stone 1 as down, and the gentle shot adds none on either side.
    EXPECT_EQ(screened.down[0], 1);
    EXPECT_EQ(screened.down[1], 0);
}
