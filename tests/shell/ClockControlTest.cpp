/*
 * Checks the process-wide clock reached through ClockControl, which takes a command and returns a
 * time in seconds, or -1 for an unknown command. Most tests run under the fixture's FakeClock and
 * move FakeClock::now by hand, so every expected reading is exact. The running time reads zero
 * until the first Start and advances only between Start and Stop. It can be stepped while stopped
 * and is restarted by Reset. Delta reports the time since its reference point, and Absolute reads
 * the underlying counter. The last test has no fixture, so it reads the real steady clock with
 * loose bounds.
 */
#include "TestShell.h"

#include <gtest/gtest.h>

namespace {

// Counter ticks per second, so Second / 4 is a quarter of a second in the expectations below.
constexpr std::int64_t Second = FakeClock::Second;

/// Drives the process-wide clock with a hand-moved counter, from the clock's initial state.
class ClockControlTest : public ::testing::Test {
protected:
    FakeClock clock;
};

} // namespace

TEST_F(ClockControlTest, StartsStoppedAndCountsFromFirstStart) {
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 0.0);
    FakeClock::now += 5 * Second;
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 0.0) << "frozen before the first start";
    ClockControl(ClockCommand::Start);
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 0.0);
    FakeClock::now += 2 * Second;
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 2.0);
    // Absolute reads the counter itself, so it is never held at zero. It reads 1007 after 5 + 2
    // seconds of advances, which means the fake counter begins at 1000 seconds.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Absolute), 1007.0);
}

TEST_F(ClockControlTest, StopFreezesAndStartSkipsTheStoppedInterval) {
    ClockControl(ClockCommand::Start);
    FakeClock::now += 3 * Second;
    ClockControl(ClockCommand::Stop);
    FakeClock::now += Second;
    const double frozen = ClockControl(ClockCommand::Running);
    FakeClock::now += Second;
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), frozen);
    // Only the 3 seconds before Stop count; both later seconds fall while the clock is stopped.
    EXPECT_DOUBLE_EQ(frozen, 3.0);
    // A stopped clock has no elapsed time between reads, so Delta is zero.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Delta), 0.0);
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Absolute), 1005.0) << "absolute time never freezes";

    ClockControl(ClockCommand::Stop); // already stopped: no effect
    ClockControl(ClockCommand::Start);
    FakeClock::now += Second;
    // 3 s before Stop plus 1 s after the second Start gives 4. The 2 s spent stopped are skipped,
    // and the repeated Stop did not move anything.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 4.0);
}

TEST_F(ClockControlTest, DeltaMeasuresBetweenReads) {
    ClockControl(ClockCommand::Start);
    FakeClock::now += Second / 4;
    // Delta is measured from the last Delta read or Start, so reading it again at once gives 0.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Delta), 0.25);
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Delta), 0.0);
    FakeClock::now += Second / 2;
    ClockControl(ClockCommand::Start); // a start while running only moves the delta reference
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Delta), 0.0);
    // Running still counts from the first Start: 0.25 + 0.5 = 0.75 s.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 0.75);
}

TEST_F(ClockControlTest, StepAdvancesOnlyAStoppedClock) {
    ClockControl(ClockCommand::Start);
    FakeClock::now += Second;
    ClockControl(ClockCommand::Step);
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 1.0) << "a running clock is not stepped";
    ClockControl(ClockCommand::Stop);
    ClockControl(ClockCommand::Step);
    ClockControl(ClockCommand::Step);
    // On the stopped clock each Step adds 0.1 s, so two steps move 1.0 to 1.2 and Delta sees the
    // same 0.2. EXPECT_NEAR is used because 0.1 has no exact binary form.
    EXPECT_NEAR(ClockControl(ClockCommand::Running), 1.2, 1e-9);
    EXPECT_NEAR(ClockControl(ClockCommand::Delta), 0.2, 1e-9);
    FakeClock::now += Second;
    EXPECT_NEAR(ClockControl(ClockCommand::Running), 1.2, 1e-9) << "stepping does not start the clock";
}

TEST_F(ClockControlTest, ResetRestartsRunningTime) {
    ClockControl(ClockCommand::Start);
    FakeClock::now += 7 * Second;
    ClockControl(ClockCommand::Stop);
    // Reset returns the new running time of zero. The next checks show that it also sets the clock
    // running, even though it was stopped.
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Reset), 0.0);
    FakeClock::now += Second;
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Running), 1.0) << "Reset leaves the clock running";
    EXPECT_DOUBLE_EQ(ClockControl(ClockCommand::Delta), 1.0);
}

TEST_F(ClockControlTest, UnknownCommandGivesMinusOne) {
    // Values outside the command set, above or below it, fall to the -1 result.
    EXPECT_DOUBLE_EQ(ClockControl(static_cast<ClockCommand>(7)), -1.0);
    EXPECT_DOUBLE_EQ(ClockControl(static_cast<ClockCommand>(-1)), -1.0);
}

TEST(ClockControlRealTimeTest, ReadsTheSteadyClock) {
    ClockControl(ClockCommand::Start);
    const double absolute = ClockControl(ClockCommand::Absolute);
    // Nothing is faked here, so only loose bounds can be checked against the real clock.
    EXPECT_GT(absolute, 0.0);
    EXPECT_GE(ClockControl(ClockCommand::Running), 0.0);
    EXPECT_LT(ClockControl(ClockCommand::Running), 0.5);
}
