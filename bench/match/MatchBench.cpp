// The match on its own, no window or device, on the generated media's shapes: ticks with every
// body awake and with the board at rest, taking a snapshot, building a match from one, and a shot
// played from a resting board until the board rests again.
#include "match/Match.h"
#include "physics/NxActor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<const BodyShapes> Shapes() {
    static std::string error;
    static const std::shared_ptr<const BodyShapes> shapes = BodyShapes::Load(OLMADRA_MEDIA_DIR, &error);
    return shapes;
}

/// A board at rest after the start.
MatchSnapshot Resting() {
    Match match(Shapes());
    while (!match.AtRest())
        match.Tick();
    return match.Snapshot();
}

/// Every body awake and moving: the board lifted a little, so that everything drops.
MatchSnapshot Awake() {
    MatchSnapshot snapshot = Resting();
    for (NxBodyState& body : snapshot.bodies) {
        body.massFrame.t.y += 2.0f;
        body.linearVelocity = {0.3f, 0.0f, -0.2f};
        body.angularVelocity = {0.0f, 0.5f, 0.0f};
        body.activation = 1;
    }
    snapshot.restTicks = 0;
    return snapshot;
}

void BM_TickAllAwake(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    const MatchSnapshot awake = Awake();
    Match match(Shapes(), awake);
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % 10 == 0) {
            state.PauseTiming();
            match.Restore(awake);
            state.ResumeTiming();
        }
        match.Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickAllAwake)->Unit(benchmark::kMicrosecond);

void BM_TickAtRest(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    Match match(Shapes(), Resting());
    for (auto _ : state)
        match.Tick();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickAtRest)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    Match match(Shapes(), Awake());
    match.Tick();
    for (auto _ : state)
        benchmark::DoNotOptimize(match.Snapshot());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

void BM_BuildFromSnapshot(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    const MatchSnapshot snapshot = Resting();
    for (auto _ : state) {
        Match match(Shapes(), snapshot);
        benchmark::DoNotOptimize(match.Actor(0));
    }
}
BENCHMARK(BM_BuildFromSnapshot)->Unit(benchmark::kMicrosecond);

void BM_ShotUntilRest(benchmark::State& state) {
    if (!Shapes()) {
        state.SkipWithError("the media's shapes cannot be loaded");
        return;
    }
    MatchSnapshot snapshot = Resting();
    snapshot.gauge = kGaugeMax;
    long ticks = 0;
    for (auto _ : state) {
        Match match(Shapes(), snapshot);
        match.Fire(match.AimShot({-10.0f, 45.0f, 5.0f}));
        while (!match.AtRest() && match.Ticks() < snapshot.tick + 1000)
            match.Tick();
        ticks += match.Ticks() - snapshot.tick;
    }
    state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShotUntilRest)->Unit(benchmark::kMillisecond);

} // namespace
