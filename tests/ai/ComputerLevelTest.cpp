// The policy names of the command lines.
#include "ai/ComputerLevel.h"

#include <gtest/gtest.h>

// Each name must parse to the same level through both parsers and come back unchanged from
// ComputerPolicyName, so parsing and naming are checked as a round trip.
TEST(ComputerLevelTest, ReadsEveryPolicyAndWritesItBack) {
    const struct {
        const char* name;
        ComputerLevel level;
    } cases[] = {{"cpu:easy", ComputerLevel::Easy},
                 {"cpu:normal", ComputerLevel::Normal},
                 {"cpu:hard", ComputerLevel::Hard},
                 {"cpu:expert", ComputerLevel::Expert},
                 {"random", ComputerLevel::Random}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseComputerPolicy(c.name), c.level) << c.name;
        EXPECT_EQ(ParseArenaPolicy(c.name), c.level) << c.name;
        EXPECT_EQ(ComputerPolicyName(c.level), c.name);
    }
}

// The arena parser accepts legacy:hard while the command-line parser refuses it, yet the level
// still has a name.
TEST(ComputerLevelTest, LegacyHardIsTheArenasOnly) {
    EXPECT_FALSE(ParseComputerPolicy("legacy:hard").has_value());
    EXPECT_EQ(ParseArenaPolicy("legacy:hard"), ComputerLevel::LegacyHard);
    EXPECT_EQ(ComputerPolicyName(ComputerLevel::LegacyHard), "legacy:hard");
}

TEST(ComputerLevelTest, BareCpuIsNormalAndAnythingElseIsRefused) {
    EXPECT_EQ(ParseComputerPolicy("cpu"), ComputerLevel::Normal);
    // Matching is exact and case-sensitive: empty, truncated, upper-case, bare level words,
    // unknown prefixes and a trailing space are each refused by both parsers.
    for (const char* name :
         {"", "cpu:", "cpu:HARD", "hard", "expert", "cpu:legacy", "legacy:normal", "Random", "cpu:hard "}) {
        EXPECT_FALSE(ParseComputerPolicy(name).has_value()) << '"' << name << '"';
        EXPECT_FALSE(ParseArenaPolicy(name).has_value()) << '"' << name << '"';
    }
}
