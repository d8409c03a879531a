// The computer player on the generated media's shapes, from the start board at rest: a glance at
// a lob across the board and at a gentle move (what one candidate of legacy:hard's search costs),
// a screening look at the same shots (what one candidate of the levels' searches costs), the
// exact outcome of a shot (what a finalist costs), and whole decisions per level on one thread and
// on two.
#include "ai/ComputerPlayer.h"
#include "ai/ShotScreen.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<const BodyShapes> Shapes() {
    static std::string error;
    static const std::shared_ptr<const BodyShapes> shapes = BodyShapes::Load(OLMADRA_MEDIA_DIR, &error);
    return shapes;
}

const MatchSnapshot& Start() {
    static const MatchSnapshot start = [] {
        Match match(Shapes());
        while (!match.AtRest())
            match.Tick();
        return match.Snapshot();
    }();
    return start;
}

/// Times look(plan) on the start board for RED's heaviest stone flicked along +x, the elevation
/// (hundredths of a radian) and charging ticks taken from the first two arguments; counts the
/// ticks looked at and the looks per second of processor time.
template <typename Look>
void LookAtShots(benchmark::State& state, const Look& look) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    const ShotPlan plan{4, AimEye(RedStart(4), 0.0f, static_cast<float>(state.range(0)) / 100.0f),
                        static_cast<std::int32_t>(state.range(1))};
    long ticks = 0;
    for (auto _ : state)
        ticks += look(plan).ticks;
    state.counters["ticks"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
    state.counters["sims_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

/// Arguments: elevation, charge, SimulationEnd.
void BM_SimulatePlan(benchmark::State& state) {
    const auto end = static_cast<SimulationEnd>(state.range(2));
    LookAtShots(state, [&](const ShotPlan& plan) { return SimulatePlan(Shapes(), Start(), plan, end); });
}
BENCHMARK(BM_SimulatePlan)
    ->ArgNames({"elevation", "charge", "end"})
    ->Args({80, 45, static_cast<int>(SimulationEnd::Glance)})
    ->Args({20, 10, static_cast<int>(SimulationEnd::Glance)})
    ->Args({80, 45, static_cast<int>(SimulationEnd::Rest)})
    ->Unit(benchmark::kMillisecond);

/// Arguments: elevation, charge. A screening look at the same shots as BM_SimulatePlan.
void BM_ScreenPlan(benchmark::State& state) {
    LookAtShots(state, [&](const ShotPlan& plan) { return ScreenPlan(*Shapes(), Start(), plan); });
}
BENCHMARK(BM_ScreenPlan)
    ->ArgNames({"elevation", "charge"})
    ->Args({80, 45})
    ->Args({20, 10})
    ->Unit(benchmark::kMillisecond);

/// Arguments: ComputerLevel, threads.
void BM_Decide(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    const ComputerPlayer player(Shapes(), static_cast<ComputerLevel>(state.range(0)), 7,
                                static_cast<int>(state.range(1)));
    long simulations = 0;
    for (auto _ : state)
        simulations += player.Decide(Start()).simulations;
    state.counters["simulations"] =
        benchmark::Counter(static_cast<double>(simulations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Decide)
    ->ArgNames({"level", "threads"})
    ->Args({static_cast<int>(ComputerLevel::Easy), 1})
    ->Args({static_cast<int>(ComputerLevel::Normal), 1})
    ->Args({static_cast<int>(ComputerLevel::Hard), 1})
    ->Args({static_cast<int>(ComputerLevel::Hard), 2})
    ->Args({static_cast<int>(ComputerLevel::Expert), 2})
    ->Args({static_cast<int>(ComputerLevel::LegacyHard), 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
