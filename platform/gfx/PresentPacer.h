#pragma once
// Keeps presentation to a steady rate where the display does not throttle it (virtual displays,
// the software rasterizer): each Wait returns no earlier than one period after the previous one.
#include <chrono>

class PresentPacer {
public:
    using Clock = std::chrono::steady_clock;

    /// period zero: Wait never sleeps (unpaced presentation).
    void SetPeriod(Clock::duration newPeriod) { period = newPeriod; }
    Clock::duration Period() const { return period; }
    /// Sleeps until one period has passed since the previous Wait returned, unless nine tenths of
    /// it have passed already (the display throttled, or the frame ran long): then a new schedule
    /// starts, rather than a burst of short frames.
    void Wait();

private:
    Clock::duration period{};
    Clock::time_point last{};
};
