// Shots as the computer plays them: the gauge of a charge, the aim, the footing, and a simulated
// plan against the same plan carried out on the match through its controls.
#include "ai/ShotPlan.h"
#include "../match/MatchFixture.h"

#include <cmath>

namespace {

/// The start board at rest.
Match& RestingStart(Match& match) {
    // The freshly built match is ticked until it reports rest, so charging and predictions both
    // start from the same settled board.
    TickUntilRest(match);
    return match;
}

} // namespace

// GaugeAfterCharging(n) must equal the match's gauge after StartCharging and n ticks.
TEST(ShotPlanTest, GaugeAfterChargingIsTheMatchsGaugeAfterAsManyTicks) {
    Match match(MediaShapes());
    RestingStart(match);
    match.StartCharging();
    for (int ticks = 0; ticks <= 200; ++ticks) {
        // The gauge is read before the tick, so pass n compares after exactly n ticks of charging.
        EXPECT_EQ(GaugeAfterCharging(ticks), match.Gauge()) << ticks << " ticks";
        match.Tick();
    }
    // The gauge reaches kGaugeMax exactly at kMaxChargeTicks and is still below it three ticks
    // earlier, so it does not fill early.
    EXPECT_FLOAT_EQ(GaugeAfterCharging(kMaxChargeTicks), kGaugeMax);
    EXPECT_LT(GaugeAfterCharging(kMaxChargeTicks - 3), kGaugeMax);
}

// Yaw turns the flick within the x-z plane: 0 gives +x, π/2 gives +z and π gives -x. Elevation
// presses it downward, so 30° gives (cos 30°, -sin 30°, 0).
TEST(ShotPlanTest, AimEyeFlicksAlongYawAndPressesDownByElevation) {
    const NxVec3 stone{-25, 31.5f, 0};
    const struct {
        float yaw, elevation;
        NxVec3 direction; ///< of the velocity change, unit length
    } cases[] = {{0, 0, {1, 0, 0}},
                 {1.5707963f, 0, {0, 0, 1}},
                 {3.1415927f, 0, {-1, 0, 0}},
                 {0, 0.5235988f, {0.8660254f, -0.5f, 0}}};
    for (const auto& c : cases) {
        const Shot shot = MakeShot(Side::Red, 2, stone, AimEye(stone, c.yaw, c.elevation), kGaugeMax);
        const NxVec3 v = shot.velocityChange;
        // Each component is divided by the length, so only the direction is compared and the
        // charge's magnitude does not matter.
        const float length = std::sqrt(v.dot(v));
        EXPECT_NEAR(v.x / length, c.direction.x, 1e-5f) << c.yaw << " " << c.elevation;
        EXPECT_NEAR(v.y / length, c.direction.y, 1e-5f) << c.yaw << " " << c.elevation;
        EXPECT_NEAR(v.z / length, c.direction.z, 1e-5f) << c.yaw << " " << c.elevation;
    }
}

TEST(ShotPlanTest, FootingIsTheDistanceToTheBoardsEdgeUpToTheCap) {
    Match match(MediaShapes());
    RestingStart(match);
    // The stones' line x = -25 lies 10 inside the tiles' outer edge at x = -45.1.
    EXPECT_FLOAT_EQ(StoneFooting(match, {-25, 31.5f, 0}), kFootingCap);
    // x = -41 lies about 4.1 from the edge at -45.1.
    EXPECT_NEAR(StoneFooting(match, {-41, 31.5f, 0}), 4.0f, 0.6f);
    EXPECT_NEAR(StoneFooting(match, {-25, 31.5f, 40}), 5.0f, 0.6f);
    EXPECT_EQ(StoneFooting(match, {0, 31.5f, 0}), 0.0f) << "the hole in the middle of the board";
    EXPECT_EQ(StoneFooting(match, {-60, 31.5f, 0}), 0.0f) << "off the board";
}

// SimulatePlan, run on a snapshot, must agree tick for tick with the same plan entered through the
// match's controls.
TEST(ShotPlanTest, ASimulatedPlanEndsAsThePlanCarriedOutOnTheMatch) {
    const struct {
        ShotPlan plan;
        const char* what;
    } cases[] = {{{4, AimEye(RedStart(4), 0.0f, 0.2f), 119}, "the heaviest stone at full power"},
                 {{1, AimEye(RedStart(1), 3.1f, 0.4f), 60}, "a light stone off its own edge"},
                 {{2, AimEye(RedStart(2), 0.3f, 0.0f), 0}, "the weakest flick"}};
    for (const auto& c : cases) {
        Match match(MediaShapes());
        RestingStart(match);
        // The snapshot is taken before CarryOutPlan changes the match.
        const ShotOutcome predicted = SimulatePlan(MediaShapes(), match.Snapshot(), c.plan);
        ASSERT_TRUE(CarryOutPlan(match, c.plan)) << c.what;
        // The tick count when the plan finishes is recorded, so the compared ticks run only from
        // firing to rest.
        const std::uint32_t fired = match.Ticks();
        TickUntilRest(match);
        EXPECT_TRUE(predicted.rested) << c.what;
        EXPECT_EQ(predicted.ticks, match.Ticks() - fired) << c.what;
        // Matching body hashes asks for the same body state, not only the same counts of fallen
        // stones.
        EXPECT_EQ(predicted.bodyHash, match.BodyHash()) << c.what;
        EXPECT_EQ(predicted.down[0], match.DownCount(Side::Red)) << c.what;
        EXPECT_EQ(predicted.down[1], match.DownCount(Side::Blue)) << c.what;
        EXPECT_EQ(predicted.winner, match.GetWinner()) << c.what;
    }
}
