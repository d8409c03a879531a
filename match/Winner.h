#pragma once
// The result of a match.
#include <cstdint>

/// Which side has won: None while both sides have a stone standing.
enum class Winner : std::int32_t {
    None = 0, ///< the match goes on
    Red = 1,  ///< every BLUE stone is down: "RED WIN!!"
    Blue = 2, ///< every RED stone is down: "BLUE WIN!!"
};
