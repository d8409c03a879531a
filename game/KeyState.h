#pragma once
// The keys the game polls once per frame.
#include <array>

/// One flag per polled key, true while the key was held at the moment of polling.
struct KeyState {
    /// The keys bound to selecting stone 0 to 4 ('1' to '5' unless rebound).
    std::array<bool, 5> stoneKeys{};
};
