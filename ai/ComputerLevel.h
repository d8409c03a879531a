#pragma once
// How well the computer plays, and the names a command line gives its players.
#include <optional>
#include <string>

/// A computer player's policy: the three search levels, and a player that shoots at random.
enum class ComputerLevel {
    Easy,   ///< small search, wide execution noise
    Normal, ///< medium search and noise
    Hard,   ///< the widest search, the steadiest hand
    Random, ///< a random live stone, aim and gauge; no search
};

/// "cpu:easy", "cpu:normal", "cpu:hard", "cpu" (normal) or "random"; nothing for anything else.
std::optional<ComputerLevel> ParseComputerPolicy(const std::string& name);
/// The policy's name as ParseComputerPolicy reads it ("cpu:hard", "random").
std::string ComputerPolicyName(ComputerLevel level);
