#pragma once
// A shot: the velocity change a side gives one of its stones. Whoever aims (a player's camera,
// the computer, a peer) makes it with MakeShot, so every shot follows the same rule.
#include "match/Board.h"

#include <cstdint>

/// Gauge at the start of every turn.
constexpr float kGaugeStart = 0.01f;
/// Gauge added per charging tick.
constexpr float kGaugeStep = 0.005f;
/// Once above this, the gauge is set back to it before each step, so it settles at 0.605.
constexpr float kGaugeCap = 0.6f;
/// Highest gauge a shot can carry.
constexpr float kGaugeMax = kGaugeCap + kGaugeStep;
/// The shot's velocity change per unit of gauge and of eye-to-stone distance.
constexpr float kShotScale = 3.0f;

/// One flick of a stone.
struct Shot {
    Side side = Side::Red;     ///< the side that shoots
    std::int32_t stone = 0;    ///< the side's stone 0..4
    NxVec3 velocityChange{};   ///< added to the stone's velocity at its frame's origin, units per second
    float gauge = kGaugeStart; ///< the power it was charged to, kGaugeStart..kGaugeMax
    bool operator==(const Shot&) const = default;
};

/// The shot along the line from eye through the stone at stonePosition:
/// velocityChange = (stonePosition - eye) x gauge x kShotScale.
Shot MakeShot(Side side, int stone, const NxVec3& stonePosition, const NxVec3& eye, float gauge);
/// The gauge one charging tick after gauge.
float ChargedGauge(float gauge);
