// The policy names of the command lines.
#include "ai/ComputerLevel.h"

#include <gtest/gtest.h>

TEST(ComputerLevelTest, ReadsEveryPolicyAndWritesItBack) {
    const struct {
        const char* name;
        ComputerLevel level;
    } cases[] = {{"cpu:easy", ComputerLevel::Easy},
                 {"cpu:normal", ComputerLevel::Normal},
                 {"cpu:hard", ComputerLevel::Hard},
                 {"random", ComputerLevel::Random}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseComputerPolicy(c.name), c.level) << c.name;
        EXPECT_EQ(ComputerPolicyName(c.level), c.name);
    }
}

TEST(ComputerLevelTest, BareCpuIsNormalAndAnythingElseIsRefused) {
    EXPECT_EQ(ParseComputerPolicy("cpu"), ComputerLevel::Normal);
    for (const char* name : {"", "cpu:", "cpu:HARD", "hard", "cpu:expert", "Random", "cpu:hard "})
        EXPECT_FALSE(ParseComputerPolicy(name).has_value()) << '"' << name << '"';
}
