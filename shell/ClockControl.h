#pragma once
// The application clock: running time, frame deltas and pausing, in seconds. Process-wide and
// single-threaded (the user-interface thread only). The clock starts stopped; the first
// ClockCommand::Start makes the running time count from that moment.
#include <cstdint>

/// Commands of ClockControl.
enum class ClockCommand {
    Reset = 0, ///< running time and delta reference restart now; the clock runs
    Start = 1, ///< resume; the stopped interval is not counted; only moves the delta reference when running
    Stop = 2,  ///< freeze the clock; nothing when already stopped
    Step = 3,  ///< advance a stopped clock by 0.1 s; nothing while running
    Absolute = 4, ///< seconds of the underlying counter (since system start), even when stopped
    Running = 5,  ///< seconds of running time since the first Start, frozen while stopped
    Delta = 6,    ///< seconds since the previous Delta read (or Start/Stop/Reset), then moves the reference
};

/// Executes one clock command; returns seconds for Absolute, Running and Delta, 0 for the
/// others, and -1 for a value that is not a ClockCommand.
double ClockControl(ClockCommand command);

/// A counter in nanoseconds that replaces std::chrono::steady_clock (tests drive time with it).
using ClockSource = std::int64_t (*)();

/// Installs the counter ClockControl reads from (null restores steady_clock) and returns the
/// clock to its initial state, since times read from another counter mean nothing to this one.
void SetClockSource(ClockSource source);
