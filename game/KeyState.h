#pragma once
// The keys the game polls once per frame.
#include <array>

/// One flag per polled key, true while the key was held at the moment of polling.
struct KeyState {
    /// Keys '1' to '5' (virtual-key codes 0x31 to 0x35): select stone 0 to 4.
    std::array<bool, 5> stoneKeys{};
};
