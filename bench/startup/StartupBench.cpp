// Start-up cost of the game over the least a program needs to show the same window: the plain
// program (bare.c: SDL2 and OpenGL, a 700x575 window, one clear, one present), the game's own
// window layer and device doing the same (olmadra-bareframe), and the game presenting one frame
// (`olmadra --frames 1 --present immediate`), each run as a process of its own from the media
// directory with SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy, in turn, five times each.
// Reported: the median wall time from start to exit (milliseconds) and the median peak resident
// set (MiB, the child's ru_maxrss from wait4) of each, the game's ratio and difference over the
// plain program; also the median processor time (user and system, milliseconds), steadier than the
// wall time on a machine shared with other work.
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

/// One program's runs.
struct Measured {
    const char* name; ///< prefix of its counters
    std::vector<std::string> argv;
    std::vector<double> milliseconds, cpuMilliseconds, peakMiB;
};

void BM_StartUpGameOverBareWindow(benchmark::State& state) {
    Measured bare{"bare", {ProgramOf("OLMADRA_BENCH_BARE", OLMADRA_BARE)}, {}, {}, {}};
    Measured layer{"layer", {OLMADRA_BAREFRAME}, {}, {}, {}};
    Measured game{"game",
                  {ProgramOf("OLMADRA_BENCH_GAME", OLMADRA_GAME), "--frames", "1", "--present", "immediate"},
                  {},
                  {},
                  {}};
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            for (Measured* program : {&bare, &layer, &game}) {
                const Run run = RunOnce(program->argv);
                if (!run.ok) {
                    state.SkipWithError((program->argv[0] + " did not run to a clean exit here (is there an "
                                                            "OpenGL driver?)")
                                            .c_str());
                    return;
                }
                program->milliseconds.push_back(run.milliseconds);
                program->cpuMilliseconds.push_back(run.cpuMilliseconds);
                program->peakMiB.push_back(run.peakMiB);
            }
        }
    }
    for (const Measured* program : {&bare, &layer, &game}) {
        const std::string name = program->name;
        state.counters[name + "_ms"] = Median(program->milliseconds);
        state.counters[name + "_cpu_ms"] = Median(program->cpuMilliseconds);
        state.counters[name + "_MiB"] = Median(program->peakMiB);
    }
    const double bareTime = Median(bare.milliseconds);
    const double gameTime = Median(game.milliseconds);
    const double bareRss = Median(bare.peakMiB);
    const double gameRss = Median(game.peakMiB);
    state.counters["time_ratio"] = gameTime / bareTime;
    state.counters["time_diff_ms"] = gameTime - bareTime;
    state.counters["cpu_ratio"] = Median(game.cpuMilliseconds) / Median(bare.cpuMilliseconds);
    state.counters["rss_ratio"] = gameRss / bareRss;
    state.counters["rss_diff_MiB"] = gameRss - bareRss;
}
BENCHMARK(BM_StartUpGameOverBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
