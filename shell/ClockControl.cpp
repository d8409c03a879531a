#include "shell/ClockControl.h"

#include <chrono>

namespace {

constexpr std::int64_t TicksPerSecond = 1'000'000'000;

/// Process-wide clock state, in counter ticks (nanoseconds).
struct ClockState {
    bool stopped = true;
    std::int64_t stopTime = 0;
    std::int64_t baseTime = 0;
    std::int64_t lastDeltaTime = 0;
};

ClockState state;
ClockSource source = nullptr;

std::int64_t ReadCounter() {
    if (source)
        return source();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Seconds(std::int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond);
}

} // namespace

void SetClockSource(ClockSource newSource) {
    source = newSource;
    state = ClockState{};
}

double ClockControl(ClockCommand command) {
    // A stopped clock reads as frozen at its stop time, except for the commands that need the
    // live counter. The stopped flag (not a non-zero stop time) decides, so the clock is frozen
    // before its first start too and a step on a running clock cannot freeze it by accident.
    const bool live = !state.stopped || command == ClockCommand::Start || command == ClockCommand::Absolute;
    const std::int64_t now = live ? ReadCounter() : state.stopTime;

    switch (command) {
    case ClockCommand::Reset:
        state.baseTime = now;
        state.lastDeltaTime = now;
        state.stopTime = 0;
        state.stopped = false;
        return 0.0;
    case ClockCommand::Start:
        if (state.stopped)
            state.baseTime += now - state.stopTime;
        state.stopTime = 0;
        state.lastDeltaTime = now;
        state.stopped = false;
        return 0.0;
    case ClockCommand::Stop:
        if (!state.stopped) {
            state.stopTime = now;
            state.lastDeltaTime = now;
            state.stopped = true;
        }
        return 0.0;
    case ClockCommand::Step:
        if (state.stopped)
            state.stopTime += TicksPerSecond / 10;
        return 0.0;
    case ClockCommand::Absolute:
        return Seconds(now);
    case ClockCommand::Running:
        return Seconds(now - state.baseTime);
    case ClockCommand::Delta: {
        const double delta = Seconds(now - state.lastDeltaTime);
        state.lastDeltaTime = now;
        return delta;
    }
    }
    return -1.0;
}
