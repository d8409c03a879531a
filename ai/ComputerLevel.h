#pragma once
// How well the computer plays, and the names a command line gives its players.
#include <optional>
#include <string>

/// A computer player's policy: the searching levels, a player that shoots at random, and the
/// arena's yardstick.
enum class ComputerLevel {
    Easy,       ///< a small search and an unsteady hand that misjudges now and then
    Normal,     ///< a wider search, a steadier hand
    Hard,       ///< a wide search that plays exactly what it evaluated; about a second's thought
    Random,     ///< a random live stone, aim and gauge; no search
    Expert,     ///< hard's search, more than twice as wide; up to three seconds' thought
    LegacyHard, ///< a narrow search on glances with a hand that shakes after it (arena only)
};

/// "cpu:easy", "cpu:normal", "cpu:hard", "cpu:expert", "cpu" (normal) or "random"; nothing for
/// anything else.
std::optional<ComputerLevel> ParseComputerPolicy(const std::string& name);
/// What ParseComputerPolicy reads, and "legacy:hard": the policies the arena plays.
std::optional<ComputerLevel> ParseArenaPolicy(const std::string& name);
/// The policy's name as ParseArenaPolicy reads it ("cpu:hard", "random", "legacy:hard").
std::string ComputerPolicyName(ComputerLevel level);
