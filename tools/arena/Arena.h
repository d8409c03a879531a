#pragma once
// Matches between two computer policies on the match core alone, sides swapped every match, and
// the lines olmadra-arena prints about them.
#include "ai/ComputerLevel.h"
#include "match/BodyShapes.h"
#include "match/Winner.h"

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
    /// 0 when A won, 1 when B won, -1 when unfinished.
    int WinningPolicy() const;
};

/// Plays match index of options on shapes: the same options and index give the same match.
ArenaMatch PlayArenaMatch(const std::shared_ptr<const BodyShapes>& shapes, const ArenaOptions& options,
                          int index);
/// "match <i> red <A|B> blue <A|B> winner <RED|BLUE|none> shots <k> ticks <t> think_ms <median>".
std::string ArenaMatchLine(const ArenaMatch& match);
/// Per policy: "policy <A|B> <name> decisions <n> think_ms_median <m> think_ms_p95 <q>
/// cpu_ms_median <c> sims_per_cpu_s <s>", one line each (processor time over all threads).
std::string ArenaPolicyLines(const ArenaOptions& options, const std::vector<ArenaMatch>& matches);
/// "arena matches <N> a_wins <x> b_wins <y> unfinished <u> think_ms_median <m> think_ms_p95 <q>",
/// the think times over every decision of both policies.
std::string ArenaSummaryLine(const std::vector<ArenaMatch>& matches);
/// The q-quantile (0..1, nearest rank) of values; 0 for none.
double Quantile(std::vector<double> values, double q);
