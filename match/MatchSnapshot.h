#pragma once
// The whole state of a match at a tick: every body's motion, the poses the rules read, the
// physics step's remainder and the rules' state. A match rebuilt from it goes on bit for bit as a
// match rebuilt from the same snapshot anywhere else.
#include "match/Board.h"
#include "match/Winner.h"
#include "physics/NxActor.h"
#include "platform/math/D3DXMath.h"

#include <array>
#include <cstdint>

struct MatchSnapshot {
    std::array<NxBodyState, kBodyCount> bodies{}; ///< motion of each body, board order
    std::array<D3DXMATRIX, kBodyCount> poses{};   ///< world matrices the rules read (taken mid-tick)
    float stepRemainder = 0;                      ///< simulated time the next step carries over, s
    bool blueTurn = false;                        ///< side to play: false RED, true BLUE
    bool deadStone = false;                       ///< the selected stone of the side to play is down
    bool charging = false;                        ///< the gauge rises each tick
    Winner winner = Winner::None;                 ///< result of the match
    std::int32_t selectedStone = 0;               ///< stone 0..4 the side to play will shoot
    float gauge = 0.01f;                          ///< shot power, 0.01 to 0.605
    std::uint32_t tick = 0;                       ///< ticks played
    std::uint32_t restTicks = 0;                  ///< ticks every body has been below the rest speed
    std::uint16_t downStones = 0;                 ///< bit b: stone body b down since the (re)start

    /// FNV-1a over every field above, in order; equal snapshots hash equal.
    std::uint64_t Hash() const;
};

/// True for a stone of the snapshot that is down: it has been (downStones) or it is now (its pose).
bool StoneDown(const MatchSnapshot& snapshot, Side side, int stone);

/// MatchHash of the 22 poses in board order: what a run's result line reports.
std::uint64_t PosesHash(const std::array<D3DXMATRIX, kBodyCount>& poses);
