/*
 * Maps command-line policy names to ComputerLevel values and back: ParseArenaPolicy accepts
 * "legacy:hard" and otherwise defers to ParseComputerPolicy, and ComputerPolicyName returns a name
 * that ParseArenaPolicy reads back to the same level.
 */
#include "ai/ComputerLevel.h"

std::optional<ComputerLevel> ParseComputerPolicy(const std::string& name) {
    if (name == "cpu:easy")
        return ComputerLevel::Easy;
    // Both spellings parse to Normal, so ComputerPolicyName gives "cpu:normal" for either.
    if (name == "cpu" || name == "cpu:normal")
        return ComputerLevel::Normal;
    if (name == "cpu:hard")
        return ComputerLevel::Hard;
    if (name == "cpu:expert")
        return ComputerLevel::Expert;
    if (name == "random")
        return ComputerLevel::Random;
    return std::nullopt;
}

std::optional<ComputerLevel> ParseArenaPolicy(const std::string& name) {
    if (name == "legacy:hard")
        return ComputerLevel::LegacyHard;
    return ParseComputerPolicy(name);
}

std::string ComputerPolicyName(ComputerLevel level) {
    switch (level) {
    case ComputerLevel::Easy:
        return "cpu:easy";
    case ComputerLevel::Normal:
        return "cpu:normal";
    case ComputerLevel::Hard:
        return "cpu:hard";
    case ComputerLevel::Expert:
        return "cpu:expert";
    case ComputerLevel::LegacyHard:
        return "legacy:hard";
    case ComputerLevel::Random:
        return "random";
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer.
    return "random";
}
