// Start-up cost of the game over the least a program needs to show the same window: the bare
// program (olmadra-bareframe: window, OpenGL device, one frame) and the game presenting one frame
// (`olmadra --frames 1 --present immediate`), each run as a process of its own from the media
// directory with SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy, alternately, five times
// each. Reported: the median wall time from start to exit (milliseconds) and the median peak
// resident set (MiB, the child's ru_maxrss from wait4) of each, their ratio and their difference;
// also the median processor time (user and system, milliseconds), steadier than the wall time on a
// machine shared with other work.
//
// OLMADRA_BENCH_GAME and OLMADRA_BENCH_BARE name other programs to measure (an older build of the
// game, for instance); the arguments stay the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRuns = 5;

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

std::string ProgramOf(const char* variable, const char* fallback) {
    const char* chosen = std::getenv(variable);
    return chosen != nullptr && *chosen != '\0' ? chosen : fallback;
}

/// Runs `argv` in the media directory with the headless drivers and its output discarded.
Run RunOnce(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("SDL_AUDIODRIVER=", 0) != 0) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, OLMADRA_MEDIA_DIR);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child) {
            run.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
            run.cpuMilliseconds = ms(usage.ru_utime) + ms(usage.ru_stime);
            run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartUpGameOverBareWindow(benchmark::State& state) {
    const std::vector<std::string> bare = {ProgramOf("OLMADRA_BENCH_BARE", OLMADRA_BAREFRAME)};
    const std::vector<std::string> game = {ProgramOf("OLMADRA_BENCH_GAME", OLMADRA_GAME), "--frames", "1",
                                           "--present", "immediate"};
    std::vector<double> bareMs, bareCpu, bareMiB, gameMs, gameCpu, gameMiB;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const Run b = RunOnce(bare);
            const Run g = RunOnce(game);
            if (!b.ok || !g.ok) {
                state.SkipWithError((std::string(b.ok ? "the game" : "the bare program") +
                                     " did not run to a clean exit here (is there an OpenGL driver?)")
                                        .c_str());
                return;
            }
            bareMs.push_back(b.milliseconds);
            bareCpu.push_back(b.cpuMilliseconds);
            gameCpu.push_back(g.cpuMilliseconds);
            bareMiB.push_back(b.peakMiB);
            gameMs.push_back(g.milliseconds);
            gameMiB.push_back(g.peakMiB);
        }
    }
    const double bareTime = Median(bareMs);
    const double gameTime = Median(gameMs);
    const double bareRss = Median(bareMiB);
    const double gameRss = Median(gameMiB);
    state.counters["bare_ms"] = bareTime;
    state.counters["game_ms"] = gameTime;
    state.counters["time_ratio"] = gameTime / bareTime;
    state.counters["time_diff_ms"] = gameTime - bareTime;
    state.counters["bare_cpu_ms"] = Median(bareCpu);
    state.counters["game_cpu_ms"] = Median(gameCpu);
    state.counters["bare_MiB"] = bareRss;
    state.counters["game_MiB"] = gameRss;
    state.counters["rss_ratio"] = gameRss / bareRss;
    state.counters["rss_diff_MiB"] = gameRss - bareRss;
}
BENCHMARK(BM_StartUpGameOverBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
