#pragma once
// The computer levels the menus offer, in the order of their buttons, and the setting that names
// the level offered first (PlaySettings::computerLevel: 1 easy .. 3 hard; anything else, 0
// included, is normal).
#include "ai/ComputerLevel.h"

#include <array>

struct LevelChoice {
    ComputerLevel level;
    const char* name; ///< the button's text
};

/// Easy, Normal, Hard.
inline constexpr std::array<LevelChoice, 3> kLevelChoices = {
    {{ComputerLevel::Easy, "Easy"}, {ComputerLevel::Normal, "Normal"}, {ComputerLevel::Hard, "Hard"}}};

/// The index in kLevelChoices of the level the setting names.
constexpr int LevelChoiceIndex(int computerLevel) {
    return computerLevel >= 1 && computerLevel <= 3 ? computerLevel - 1 : 1;
}
