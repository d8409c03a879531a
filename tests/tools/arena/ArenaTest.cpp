// The arena: matches between computer policies, and the olmadra-arena command end to end.
#include "tools/arena/Arena.h"
#include "../../match/MatchFixture.h"

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

namespace {

/// Runs command and returns its standard output; fails the test when it does not exit with 0.
std::string Output(const std::string& command) {
    std::string output;
    // popen runs the command through the shell and reads only its standard output. Standard error
    // passes through unless the command redirects it.
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe)
        return output;
    char buffer[4096];
    // The loop reads in 4096-byte chunks until fread returns 0 at the end of the pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // pclose returns the shell's wait status, which is 0 only when the command exited with 0.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return output;
}

/// output without the think times, which are all it may differ in from run to run.
std::string WithoutThinkTimes(const std::string& output) {
    // The \w* also catches suffixed names such as think_ms_median and cpu_ms_p95. For example,
    // "think_ms_median 12.5" becomes "think_ms_median _".
    return std::regex_replace(output, std::regex(R"((think_ms\w*|cpu_ms\w*|sims_per_cpu_s) [0-9.]+)"),
                              "$1 _");
}

} // namespace

TEST(ArenaTest, HardBeatsRandomOnEitherSide) {
    ArenaOptions options;
    options.a = ComputerLevel::Hard;
    options.b = ComputerLevel::Random;
    // Index 0 gives A the red side and index 1 the blue side, as the aIsRed check shows.
    for (int index = 0; index < 2; ++index) {
        const ArenaMatch match = PlayArenaMatch(MediaShapes(), options, index);
        EXPECT_EQ(match.aIsRed, index == 0);
        EXPECT_EQ(match.WinningPolicy(), 0) << "match " << index << " after " << match.shots << " shots";
        // thinkMs holds one entry per shot of each policy, so the two sizes add up to the shot
        // count.
        EXPECT_EQ(match.thinkMs[0].size() + match.thinkMs[1].size(), static_cast<std::size_t>(match.shots));
        // Every shot is a hit, a pass or neither; hard moves a stone with every shot.
        for (int policy = 0; policy < 2; ++policy)
            EXPECT_LE(match.hits[policy] + match.passes[policy],
                      static_cast<int>(match.thinkMs[policy].size()));
        // Policy 0 is A, the hard side: it hits at least once and never passes.
        EXPECT_GE(match.hits[0], 1);
        EXPECT_EQ(match.passes[0], 0);
    }
}

TEST(ArenaTest, AMatchWithoutAWinnerAtTheShotLimitIsUnfinished) {
    ArenaOptions options;
    options.a = ComputerLevel::Random;
    options.b = ComputerLevel::Random;
    // With a limit of 2 shots, the two random policies are expected to finish with no winner.
    options.shotLimit = 2;
    const ArenaMatch match = PlayArenaMatch(MediaShapes(), options, 0);
    ASSERT_EQ(match.winner, Winner::None);
    EXPECT_EQ(match.shots, 2);
    EXPECT_EQ(match.WinningPolicy(), -1);
    // The summary line counts this match as unfinished, not as a win for either side.
    EXPECT_NE(ArenaSummaryLine({match}).find("a_wins 0 b_wins 0 unfinished 1 "), std::string::npos);
}

TEST(ArenaTest, WilsonIntervalHoldsTheRateAndNarrowsWithTrials) {
    const struct {
        int wins, trials;
        double low, high;
    } cases[] = {{0, 0, 0.0, 1.0},        {0, 10, 0.0, 0.2775},      {10, 10, 0.7225, 1.0},
                 {5, 10, 0.2366, 0.7634}, {90, 100, 0.8256, 0.9448}, {50, 100, 0.4038, 0.5962}};
    for (const auto& c : cases) {
        const std::array<double, 2> interval = WilsonInterval(c.wins, c.trials);
        EXPECT_NEAR(interval[0], c.low, 1e-3) << c.wins << " of " << c.trials;
        EXPECT_NEAR(interval[1], c.high, 1e-3) << c.wins << " of " << c.trials;
    }
}

TEST(ArenaTest, QuantileIsTheNearestRank) {
    // An empty list gives 0. The other values are consistent with taking rank ceil(q*n) of the
    // sorted list, at least rank 1. For example, {4, 1, 3, 2} at 0.95 gives rank ceil(3.8) = 4,
    // which is the value 4.
    EXPECT_EQ(Quantile({}, 0.5), 0);
    EXPECT_EQ(Quantile({3, 1, 2}, 0.5), 2);
    EXPECT_EQ(Quantile({4, 1, 3, 2}, 0.5), 2);
    EXPECT_EQ(Quantile({4, 1, 3, 2}, 0.95), 4);
    EXPECT_EQ(Quantile({7}, 0.0), 7);
}

TEST(ArenaTest, CommandPrintsTheSameMatchesForTheSameSeed) {
    const std::string command =
        std::string(OLMADRA_ARENA) + " cpu:easy random --matches 2 --seed 9 --shots 8";
    const std::string first = Output(command);
    const std::string second = Output(command);
    EXPECT_EQ(WithoutThinkTimes(first), WithoutThinkTimes(second));
    // The ^ anchors the match lines at the start of the output. Match 1 swaps the sides, with B on
    // red.
    EXPECT_TRUE(std::regex_search(
        first,
        std::regex(R"(^match 0 red A blue B winner (RED|BLUE|none) shots \d+ ticks \d+ think_ms [0-9.]+ )"
                   R"(hits \d+ \d+ passes \d+ \d+\n)"
                   R"(match 1 red B blue A winner (RED|BLUE|none) shots \d+ ticks \d+ think_ms [0-9.]+ )"
                   R"(hits \d+ \d+ passes \d+ \d+\n)")))
        << first;
    // Each policy gets its own line, with its wins out of 2 and its rate and timing statistics.
    for (const char* policy : {"A cpu:easy", "B random"})
        EXPECT_TRUE(std::regex_search(
            first,
            std::regex(
                std::string(R"(\npolicy )") + policy +
                R"( wins \d of 2 win_rate [0-9.]+ wilson95 [0-9.]+ [0-9.]+ hit_share [0-9.]+ )"
                R"(pass_share [0-9.]+ shots_median \d+ decisions \d+ think_ms_median [0-9.]+ )"
                R"(think_ms_p95 [0-9.]+ cpu_ms_median [0-9.]+ cpu_ms_p95 [0-9.]+ sims_per_cpu_s [0-9.]+\n)")))
            << policy << " in\n"
            << first;
    // The overall arena line must end the output, as the $ requires.
    EXPECT_TRUE(std::regex_search(
        first, std::regex(R"(\narena matches 2 a_wins \d b_wins \d unfinished \d think_ms_median [0-9.]+ )"
                          R"(think_ms_p95 [0-9.]+\n$)")))
        << first;
}

TEST(ArenaTest, CommandNeedsNoWindowGraphicsOrSoundLibrary) {
    // ldd lists the shared libraries. Bullet must be linked, and no window, graphics or sound
    // library may appear, matched by substring.
    const std::string libraries = Output("ldd " + std::string(OLMADRA_ARENA));
    EXPECT_NE(libraries.find("libBulletDynamics"), std::string::npos) << libraries;
    for (const char* name : {"SDL", "libGL", "epoxy", "EGL", "X11", "wayland", "asound", "pulse"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in\n" << libraries;
}

TEST(ArenaTest, CommandRefusesAnUnknownPolicy) {
    // 2>&1 captures the error message. Echoing the status makes the shell exit 0, so Output's
    // pclose check still passes.
    const std::string command = std::string(OLMADRA_ARENA) + " cpu:master random 2>&1; echo status $?";
    const std::string output = Output(command);
    EXPECT_NE(
        output.find("cpu:easy, cpu:normal, cpu:hard, cpu:expert, legacy:hard or random, not cpu:master"),
        std::string::npos)
        << output;
    // The arena itself must have exited with a nonzero status.
    EXPECT_EQ(output.find("status 0"), std::string::npos) << output;
}
