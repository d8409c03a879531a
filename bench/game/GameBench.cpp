// The game headless at 700 by 575 on this machine's OpenGL driver (Mesa's software rasterizer
// without a GPU), presented unpaced, in the generated media: whole frames as the loop runs them,
// UpdateFrame alone, and the heap allocations a steady-state frame makes. Allocations are counted
// by replacing the global operator new of this program (memory the C libraries underneath take
// with malloc is not seen).
#include "game/app/GameApp.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

std::atomic<long> allocations{0};

/// Frames for the stones to come to rest before measuring.
constexpr int kSettleFrames = 150;

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

/// One frame as the loop runs it: messages, UpdateFrame, RenderFrame, Present; frameDelta of
/// real time has passed since the last.
void RunFrame(GameApp& game, float frameDelta = 1.0f / 60.0f) {
    Pump();
    game.frameDelta = frameDelta;
    game.UpdateFrame();
    game.RenderFrame();
    game.device->Present(nullptr, nullptr, nullptr, nullptr);
}

/// The game shared by the benchmarks; closed by main after the runs.
std::unique_ptr<GameApp> sharedGame;

/// The game, created once in the media directory and settled; null when it cannot start.
GameApp* Game() {
    static GameApp* game = [] {
        std::filesystem::current_path(OLMADRA_MEDIA_DIR);
        auto app = std::make_unique<GameApp>();
        app->unpacedPresentation = true;
        if (FAILED(app->Create(nullptr)))
            return static_cast<GameApp*>(nullptr);
        for (int i = 0; i < kSettleFrames; ++i)
            RunFrame(*app);
        sharedGame = std::move(app);
        return sharedGame.get();
    }();
    return game;
}

void BM_GameFrame(benchmark::State& state) {
    GameApp* game = Game();
    if (!game) {
        state.SkipWithError("the game cannot start here");
        return;
    }
    game->SetFixedTicks(true); // one tick per frame, drawn as it stands
    for (auto _ : state)
        RunFrame(*game);
    state.SetItemsProcessed(state.iterations());
    state.counters["width"] = game->backBufferDesc.Width;
    state.counters["height"] = game->backBufferDesc.Height;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A frame at 144 frames per second: a tick on fewer than half of the frames, every frame drawn
/// between the last two ticks.
void BM_GameFrameAt144Interpolated(benchmark::State& state) {
    GameApp* game = Game();
    if (!game) {
        state.SkipWithError("the game cannot start here");
        return;
    }
    game->SetFixedTicks(false);
    for (auto _ : state)
        RunFrame(*game, 1.0f / 144.0f);
    game->SetFixedTicks(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrameAt144Interpolated)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateFrame(benchmark::State& state) {
    GameApp* game = Game();
    if (!game) {
        state.SkipWithError("the game cannot start here");
        return;
    }
    for (auto _ : state)
        game->UpdateFrame();
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerFrame(benchmark::State& state) {
    GameApp* game = Game();
    if (!game) {
        state.SkipWithError("the game cannot start here");
        return;
    }
    RunFrame(*game);
    long counted = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        RunFrame(*game);
        counted += allocations.load() - before;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

/// The main thread's ticks while the computer plays both sides at its hard level, paced as an
/// interactive game is (a search late at its decision tick is not waited for), at 60 ticks per
/// second of real time: each UpdateFrame of one tick timed, the longest reported, over 20 s of
/// play with several searches in it.
void BM_TickWhileTheComputerThinks(benchmark::State& state) {
    GameApp* game = Game();
    if (!game) {
        state.SkipWithError("the game cannot start here");
        return;
    }
    game->SetFixedTicks(false);
    game->SeatPlayers(nullptr, std::make_unique<ComputerSeat>(ComputerLevel::Hard, ComputerLevel::Hard, 7));
    double longest = 0, thinkingLongest = 0;
    long thinking = 0;
    std::vector<double> ticks;
    // Ticks at their real pace, so that searches end while the game runs on.
    auto due = std::chrono::steady_clock::now();
    for (auto _ : state) {
        due += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(due);
        Pump();
        game->frameDelta = 1.0f / 60.0f;
        const bool searching = game->Computer()->Thinking();
        const auto start = std::chrono::steady_clock::now();
        game->UpdateFrame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ticks.push_back(seconds);
        longest = std::max(longest, seconds);
        if (searching) {
            ++thinking;
            thinkingLongest = std::max(thinkingLongest, seconds);
        }
    }
    game->EndSeats();
    game->SetFixedTicks(true);
    state.counters["longest_tick_ms"] = longest * 1e3;
    state.counters["longest_thinking_tick_ms"] = thinkingLongest * 1e3;
    state.counters["thinking_ticks"] = static_cast<double>(thinking);
    std::sort(ticks.begin(), ticks.end());
    if (!ticks.empty())
        state.counters["p99_tick_ms"] = ticks[ticks.size() * 99 / 100] * 1e3;
}
BENCHMARK(BM_TickWhileTheComputerThinks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1200);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sharedGame && sharedGame->window)
        SendMessageA(sharedGame->window, WM_CLOSE, 0, 0);
    sharedGame.reset();
    return 0;
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
