/*
 * Checks that TickClock turns real frame times into whole ticks of kTickSeconds and carries the
 * leftover as Alpha, a share from 0 up to but not including 1. It also checks that a long frame
 * gives at most kMaxTicksPerFrame ticks and leaves no backlog, and that a negative, NaN or
 * infinite time gives none.
 */
#include "game/app/TickClock.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TickClockTest, RealTimeBecomesTicksOfOneSixtiethAtAnyFrameRate) {
    struct Case {
        double framesPerSecond;
        int frames;
    };
    // Three seconds at each pace: 180 ticks.
    for (const Case& c : {Case{144, 432}, Case{60, 180}, Case{30, 90}, Case{75, 225}}) {
        TickClock clock;
        int ticks = 0;
        for (int i = 0; i < c.frames; ++i)
            ticks += clock.Advance(1.0 / c.framesPerSecond);
        EXPECT_NEAR(ticks, 180, 1) << c.framesPerSecond << " fps";
        EXPECT_GE(clock.Alpha(), 0.0f);
        EXPECT_LT(clock.Alpha(), 1.0f);
    }
}

TEST(TickClockTest, AlphaIsTheShareOfTheNextTickThatHasPassed) {
    TickClock clock;
    EXPECT_EQ(clock.Advance(kTickSeconds * 0.25), 0);
    EXPECT_NEAR(clock.Alpha(), 0.25f, 1e-5f);
    // A full tick added to the 0.25 carried over yields one tick and carries 0.25 again.
    EXPECT_EQ(clock.Advance(kTickSeconds), 1);
    EXPECT_NEAR(clock.Alpha(), 0.25f, 1e-5f);
}

TEST(TickClockTest, AStallRunsAFewTicksAndDropsTheRest) {
    TickClock clock;
    EXPECT_EQ(clock.Advance(10.0), TickClock::kMaxTicksPerFrame);
    EXPECT_EQ(clock.Advance(0.0), 0) << "nothing of the stall is owed afterwards";
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(clock.Advance(bad), 0);
}
