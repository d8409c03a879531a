#pragma once
// Real time into game ticks: the game advances in ticks of exactly kTickSeconds whatever the
// display's pace, and draws between the last two ticks.

/// Seconds of one tick (one game frame).
constexpr double kTickSeconds = 1.0 / 60.0;

class TickClock {
public:
    /// Longest real time one frame may hand to the ticks; the rest of a stall is dropped.
    static constexpr double kMaxStall = 0.25;
    /// Most ticks one frame runs; a slower machine plays slower rather than falling behind.
    static constexpr int kMaxTicksPerFrame = 4;

    /// Adds seconds of real time (negative or non-finite counts as none) and returns the ticks
    /// now due, at most kMaxTicksPerFrame; time beyond that is dropped.
    int Advance(double seconds);
    /// Fraction [0, 1) of the next tick that has passed: how far to draw from the tick before the
    /// last towards the last.
    float Alpha() const;

private:
    double pending = 0; ///< real seconds not yet turned into ticks, below one tick
};
