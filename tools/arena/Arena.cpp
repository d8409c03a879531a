/*
 * Plays matches between two computer players and turns the results into text lines. PlayArenaMatch
 * picks which player is red from the match index and seeds both players from the options seed and
 * the index. After each shot it ticks the board until it rests or kRestLimit runs out, recording
 * each player's think and CPU times, simulations, hits and passes. ArenaMatchLine,
 * ArenaPolicyLines and ArenaSummaryLine fold these records into one line per match, one line per
 * player and one overall line. They use Quantile for medians and percentiles, and WilsonInterval
 * for a 95 percent win-rate range.
 */
#include "tools/arena/Arena.h"

#include "ai/ComputerPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

/// Ticks the board may take to rest after a shot before the next side plays anyway.
constexpr std::uint32_t kRestLimit = 2 * kOutcomeTickCap;

// Stops at rest or after kRestLimit ticks, so a board that never settles cannot stall the match.
void TickUntilRest(Match& match) {
    for (std::uint32_t ticks = 0; !match.AtRest() && ticks < kRestLimit; ++ticks)
        match.Tick();
}

// Fixed count of decimals through %.*f, so Fixed(12.06, 1) gives "12.1".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

// A is red exactly when aIsRed, so Blue winning with aIsRed false gives 0. No winner gives -1.
int ArenaMatch::WinningPolicy() const {
    if (winner == Winner::None)
        return -1;
    return (winner == Winner::Red) == aIsRed ? 0 : 1;
}

// Nearest-rank quantile on a sorted copy, since values is taken by value. The rank is ceil(q*n)
// clamped to 1..n and counted from 1. For example, four values with q = 0.5 give rank 2, the
// second smallest, and q = 0 clamps to rank 1.
double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

ArenaMatch PlayArenaMatch(const std::shared_ptr<const BodyShapes>& shapes, const ArenaOptions& options,
                          int index) {
    ArenaMatch result;
    result.index = index;
    // Even indices put A on red and odd indices on blue, so colours alternate across a run.
    result.aIsRed = index % 2 == 0;
    // Seeds step by 2 per index, so A's seed and B's seed + 1 never match those of another index
    // under the same options seed.
    const std::uint64_t matchSeed = options.seed * 1000003ull + static_cast<std::uint64_t>(index) * 2u;
    const ComputerPlayer a(shapes, options.a, matchSeed, options.threads);
    const ComputerPlayer b(shapes, options.b, matchSeed + 1, options.threads);

    Match match(shapes);
    // Lets the opening position settle before the first decision.
    TickUntilRest(match);
    // Ends on a winner or at shotLimit. Hitting the limit leaves the winner as None.
    while (match.GetWinner() == Winner::None && result.shots < options.shotLimit) {
        const bool aToPlay = (match.SideToPlay() == Side::Red) == result.aIsRed;
        const int policy = aToPlay ? 0 : 1;
        // Wall time and CPU time are both measured around Decide alone.
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        // The player decides from the position before the shot, and travel is measured against
        // that same position.
        const MatchSnapshot before = match.Snapshot();
        const ComputerDecision decision = (aToPlay ? a : b).Decide(before);
        const std::chrono::duration<double, std::milli> thought = std::chrono::steady_clock::now() - start;
        result.thinkMs[policy].push_back(thought.count());
        result.cpuMs[policy].push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) /
                                       CLOCKS_PER_SEC);
        result.simulations[policy] += decision.simulations;
        // them is the side not to play. Its down count before the shot and after the settle
        // decides whether the shot was a hit.
        const Side them = match.SideToPlay() == Side::Red ? Side::Blue : Side::Red;
        const int theirsDown = match.DownCount(them);
        CarryOutPlan(match, decision.plan);
        ++result.shots;
        TickUntilRest(match);
        result.hits[policy] += match.DownCount(them) > theirsDown ? 1 : 0;
        float travel = 0;
        // travel is the largest distance any body moved from its position before the shot. That
        // position is read from the pose's translation row _41.._43, and travel below kPassTravel
        // counts the shot as a pass.
        for (int body = 0; body < 2 * kStonesPerSide; ++body) {
            const D3DXMATRIX& rested = before.poses[static_cast<std::size_t>(body)];
            const NxVec3 moved = match.Position(body) - NxVec3{rested._41, rested._42, rested._43};
            travel = std::max(travel, std::sqrt(moved.dot(moved)));
        }
        result.passes[policy] += travel < kPassTravel ? 1 : 0;
    }
    result.winner = match.GetWinner();
    result.ticks = match.Ticks();
    return result;
}

std::string ArenaMatchLine(const ArenaMatch& match) {
    std::vector<double> thinkMs = match.thinkMs[0];
    thinkMs.insert(thinkMs.end(), match.thinkMs[1].begin(), match.thinkMs[1].end());
    const char* winner = match.winner == Winner::Red ? "RED" : match.winner == Winner::Blue ? "BLUE" : "none";
    return "match " + std::to_string(match.index) + " red " + (match.aIsRed ? "A" : "B") + " blue " +
           (match.aIsRed ? "B" : "A") + " winner " + winner + " shots " + std::to_string(match.shots) +
           " ticks " + std::to_string(match.ticks) + " think_ms " + Fixed(Quantile(thinkMs, 0.5), 1) +
           " hits " + std::to_string(match.hits[0]) + " " + std::to_string(match.hits[1]) + " passes " +
           std::to_string(match.passes[0]) + " " + std::to_string(match.passes[1]);
}

std::string ArenaPolicyLines(const ArenaOptions& options, const std::vector<ArenaMatch>& matches) {
    std::string lines;
    // Every match's shot count is gathered once, and both players' lines share it.
    std::vector<double> shots;
    for (const ArenaMatch& match : matches)
        shots.push_back(match.shots);
    for (int policy = 0; policy < 2; ++policy) {
        std::vector<double> thinkMs;
        std::vector<double> cpuMs;
        long simulations = 0;
        int wins = 0;
        int hits = 0;
        int passes = 0;
        for (const ArenaMatch& match : matches) {
            thinkMs.insert(thinkMs.end(), match.thinkMs[policy].begin(), match.thinkMs[policy].end());
            cpuMs.insert(cpuMs.end(), match.cpuMs[policy].begin(), match.cpuMs[policy].end());
            simulations += match.simulations[policy];
            wins += match.WinningPolicy() == policy ? 1 : 0;
            hits += match.hits[policy];
            passes += match.passes[policy];
        }
        double totalCpuMs = 0;
        for (double ms : cpuMs)
            totalCpuMs += ms;
        // played is at least 1, so the hit and pass shares don't divide by zero when there are no
        // decisions.
        const auto played = static_cast<double>(std::max<std::size_t>(thinkMs.size(), 1));
        const int count = static_cast<int>(matches.size());
        // The win count is measured against all matches, including unfinished ones.
        const std::array<double, 2> interval = WilsonInterval(wins, count);
        // sims_per_cpu_s is simulations per CPU second. For example, 5000 simulations over 2500 ms
        // gives 2000.0, and no CPU time gives 0.
        lines += std::string("policy ") + (policy == 0 ? "A " : "B ") +
                 ComputerPolicyName(policy == 0 ? options.a : options.b) + " wins " + std::to_string(wins) +
                 " of " + std::to_string(count) + " win_rate " +
                 Fixed(count > 0 ? static_cast<double>(wins) / count : 0.0, 3) + " wilson95 " +
                 Fixed(interval[0], 3) + " " + Fixed(interval[1], 3) + " hit_share " +
                 Fixed(hits / played, 3) + " pass_share " + Fixed(passes / played, 3) + " shots_median " +
                 Fixed(Quantile(shots, 0.5), 0) + " decisions " + std::to_string(thinkMs.size()) +
                 " think_ms_median " + Fixed(Quantile(thinkMs, 0.5), 1) + " think_ms_p95 " +
                 Fixed(Quantile(thinkMs, 0.95), 1) + " cpu_ms_median " + Fixed(Quantile(cpuMs, 0.5), 1) +
                 " cpu_ms_p95 " + Fixed(Quantile(cpuMs, 0.95), 1) + " sims_per_cpu_s " +
                 Fixed(totalCpuMs > 0 ? 1000.0 * static_cast<double>(simulations) / totalCpuMs : 0.0, 1) +
                 "\n";
    }
    return lines;
}

// Wilson score interval with z for 95 percent. No trials gives the whole range 0 to 1. For
// example, 5 wins of 10 gives p = 0.5, centre 0.5 and half about 0.263, so the range is about
// 0.237 to 0.763.
std::array<double, 2> WilsonInterval(int wins, int trials) {
    if (trials <= 0)
        return {0.0, 1.0};
    constexpr double z = 1.959964;
    const double n = trials;
    const double p = wins / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    // The ends are clamped to 0 and 1.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string ArenaSummaryLine(const std::vector<ArenaMatch>& matches) {
    int wins[2] = {0, 0};
    int unfinished = 0;
    std::vector<double> thinkMs;
    for (const ArenaMatch& match : matches) {
        // Matches with no winner count as unfinished, and both players' think times pool into one
        // median and one 95th percentile.
        const int winner = match.WinningPolicy();
        if (winner < 0)
            ++unfinished;
        else
            ++wins[winner];
        for (const std::vector<double>& times : match.thinkMs)
            thinkMs.insert(thinkMs.end(), times.begin(), times.end());
    }
    return "arena matches " + std::to_string(matches.size()) + " a_wins " + std::to_string(wins[0]) +
           " b_wins " + std::to_string(wins[1]) + " unfinished " + std::to_string(unfinished) +
           " think_ms_median " + Fixed(Quantile(thinkMs, 0.5), 1) + " think_ms_p95 " +
           Fixed(Quantile(thinkMs, 0.95), 1);
}
