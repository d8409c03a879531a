#pragma once
// Matches between two computer policies on the match core alone, sides swapped every match, and
// the lines olmadra-arena prints about them.
#include "ai/ComputerLevel.h"
#include "match/BodyShapes.h"
#include "match/Winner.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// What an arena plays.
struct ArenaOptions {
    ComputerLevel a = ComputerLevel::Hard;   ///< policy A: RED in even matches (0, 2, ..), BLUE in odd
    ComputerLevel b = ComputerLevel::Random; ///< policy B: the other side
    int matches = 10;                        ///< matches to play
    std::uint64_t seed = 1;                  ///< seeds every player of every match
    int shotLimit = 60;                      ///< a match with no winner after this many shots is unfinished
    int threads = 2;                         ///< threads of each decision's search (1 or 2)
};

/// One match of an arena.
struct ArenaMatch {
    int index = 0;                  ///< 0-based
    bool aIsRed = true;             ///< A played RED
    Winner winner = Winner::None;   ///< None: unfinished after the shot limit
    int shots = 0;                  ///< shots fired
    std::uint32_t ticks = 0;        ///< ticks played until the winner was found or the shot limit
    std::vector<double> thinkMs[2]; ///< by policy (0 A, 1 B): wall time of each decision, ms
    std::vector<double> cpuMs[2];   ///< by policy: processor time of each decision, all threads, ms
    long simulations[2] = {0, 0};   ///< by policy: shots simulated in its decisions
    int hits[2] = {0, 0};           ///< by policy: its shots that brought down a stone of the other side
    int passes[2] = {0, 0};         ///< by policy: its shots that moved no stone kPassTravel or more
    /// 0 when A won, 1 when B won, -1 when unfinished.
    int WinningPolicy() const;
};

/// A shot after which every stone is within this of where it rested (scene units) is a pass.
constexpr float kPassTravel = 1.0f;

/// Plays match index of options on shapes: the same options and index give the same match.
ArenaMatch PlayArenaMatch(const std::shared_ptr<const BodyShapes>& shapes, const ArenaOptions& options,
                          int index);
/// "match <i> red <A|B> blue <A|B> winner <RED|BLUE|none> shots <k> ticks <t> think_ms <median>
/// hits <A's> <B's> passes <A's> <B's>".
std::string ArenaMatchLine(const ArenaMatch& match);
/// Per policy, one line each: "policy <A|B> <name> wins <w> of <N> win_rate <r> wilson95 <lo> <hi>
/// hit_share <h> pass_share <p> shots_median <s> decisions <n> think_ms_median <m> think_ms_p95 <q>
/// cpu_ms_median <c> cpu_ms_p95 <d> sims_per_cpu_s <s>": the win rate with its 95 % Wilson interval, the
/// shares of its shots that brought a stone of the other side down and that were passes, the median of shots
/// per match (both sides'), its think times (wall) and processor times per decision, and the shots its
/// searches simulated per second of processor time (all threads).
std::string ArenaPolicyLines(const ArenaOptions& options, const std::vector<ArenaMatch>& matches);
/// "arena matches <N> a_wins <x> b_wins <y> unfinished <u> think_ms_median <m> think_ms_p95 <q>",
/// the think times over every decision of both policies.
std::string ArenaSummaryLine(const std::vector<ArenaMatch>& matches);
/// The 95 % Wilson score interval of wins successes in trials trials: {low, high}; {0, 1} for none.
std::array<double, 2> WilsonInterval(int wins, int trials);
/// The q-quantile (0..1, nearest rank) of values; 0 for none.
double Quantile(std::vector<double> values, double q);
