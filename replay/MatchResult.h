#pragma once
// The last line a run prints, for scripts.
#include <cstdint>
#include <string>

/// The state of a match when a run ends.
struct MatchResult {
    /// Which side has won.
    enum class Side : std::uint8_t { None, Red, Blue };

    std::uint32_t frames = 0; ///< frames updated in the run
    Side winner = Side::None; ///< the winning side; None while both sides have a stone standing
    int redDown = 0;          ///< RED stones down, 0-5
    int blueDown = 0;         ///< BLUE stones down, 0-5
    std::uint64_t hash = 0;   ///< MatchHash of the 22 bodies' world matrices of the last frame

    /// "frames <N> winner <RED|BLUE|none> red_down <k> blue_down <k> hash <16 hex digits>",
    /// without a line end.
    std::string Line() const;
};
