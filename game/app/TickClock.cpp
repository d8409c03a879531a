/*
 * Turns frame times into whole ticks: Advance banks the real seconds of each frame, capped at
 * kMaxStall, and spends whole ticks from that bank, and Alpha reports the leftover fraction of a
 * tick for drawing between ticks.
 */
#include "game/app/TickClock.h"

#include <algorithm>
#include <cmath>

int TickClock::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    pending += std::min(seconds, kMaxStall);
    int ticks = static_cast<int>(std::floor(pending / kTickSeconds));
    pending -= ticks * kTickSeconds;
    // A 0.25 s stall gives 15 ticks. Only 4 of them run, and the bank is emptied so the rest is
    // not carried into later frames.
    if (ticks > kMaxTicksPerFrame) {
        ticks = kMaxTicksPerFrame;
        pending = 0;
    }
    // Rounding may leave a hair below zero or at one tick.
    pending = std::clamp(pending, 0.0, std::nextafter(kTickSeconds, 0.0));
    return ticks;
}

float TickClock::Alpha() const {
    return std::min(static_cast<float>(pending / kTickSeconds), std::nextafter(1.0f, 0.0f));
}
