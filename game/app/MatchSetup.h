#pragma once
// Who plays a match: the start menu's answer, or the command line's, which pre-chooses it.
#include "ai/ComputerLevel.h"

#include <optional>
#include <string>

/// The seats of a match. Everything unset is two players sharing the computer.
struct MatchSetup {
    std::optional<ComputerLevel> red;  ///< the computer plays RED at this level; none: a player
    std::optional<ComputerLevel> blue; ///< the computer plays BLUE at this level; none: a player
    bool host = false;                 ///< host a network match and play RED
    std::string hostPort;              ///< the port hosting listens on; empty: the default port
    std::string join;                  ///< "HOST[:PORT]" of a network match to play BLUE in; empty: none

    /// True when the match is played over the network (hosted or joined).
    bool Network() const { return host || !join.empty(); }

    bool operator==(const MatchSetup&) const = default;
};
