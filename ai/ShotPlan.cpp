#include "ai/ShotPlan.h"

#include "physics/NxActor.h"

#include <algorithm>
#include <cmath>

namespace {

/// Eye-to-stone distance of every planned shot (scene units): the orbit camera's farthest zoom,
/// so that full charge gives the shot kGaugeMax x kShotScale x 50 units per second.
constexpr float kAimDistance = 50.0f;
/// Half the width of a board tile (the tile mesh is a 30-unit cube), and half the 0.1-unit seam
/// between neighbouring tiles, which carries a stone as well as the tiles do.
constexpr float kTileHalfWidth = 15.05f;
/// A tile that has dropped this far below its start no longer carries stones.
constexpr float kTileDropped = 5.0f;
/// A stone this far above its start height at the end of a glance is in flight, and the board is
/// too small for most flights to land on it.
constexpr float kFlightHeight = 8.0f;
/// A stone this far below its start height beside the tiles is falling off the board.
constexpr float kSinkDepth = 1.0f;
/// Directions and step of the footing probe.
constexpr int kFootingDirections = 16;
constexpr float kFootingStep = 0.5f;

bool OnTiles(const Match& match, float x, float z) {
    for (int tile = 0; tile < kBoardTiles; ++tile) {
        const NxVec3 centre = match.Position(kFirstTile + tile);
        if (centre.y > BoardBodies()[kFirstTile + tile].start.y - kTileDropped &&
            std::abs(x - centre.x) <= kTileHalfWidth && std::abs(z - centre.z) <= kTileHalfWidth)
            return true;
    }
    return false;
}

float Speed(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

/// True when every standing stone either moves slower than the rest speed or has sunk below the
/// tiles' tops beside them, on its way down.
bool StandingStonesSettled(const Match& match) {
    for (const Side side : {Side::Red, Side::Blue})
        for (int stone = 0; stone < kStonesPerSide; ++stone) {
            const int body = StoneBody(side, stone);
            const NxActor* actor = match.Actor(body);
            if (!actor || match.IsDown(side, stone))
                continue;
            const NxVec3 position = match.Position(body);
            const bool sinking = position.y < BoardBodies()[body].start.y - kSinkDepth &&
                                 !OnTiles(match, position.x, position.z);
            if (!sinking && (Speed(actor->getLinearVelocity()) >= Match::kRestSpeed ||
                             Speed(actor->getAngularVelocity()) >= Match::kRestSpeed))
                return false;
        }
    return true;
}

} // namespace

float GaugeAfterCharging(int ticks) {
    float gauge = kGaugeStart;
    for (int i = 0; i < ticks; ++i)
        gauge = ChargedGauge(gauge);
    return gauge;
}

NxVec3 AimEye(const NxVec3& stonePosition, float yaw, float elevation) {
    const NxVec3 along{std::cos(elevation) * std::cos(yaw), -std::sin(elevation),
                       std::cos(elevation) * std::sin(yaw)};
    return stonePosition - along * kAimDistance;
}

float StoneFooting(const Match& match, const NxVec3& stonePosition) {
    constexpr float kTwoPi = 6.2831853f;
    float footing = kFootingCap;
    for (int direction = 0; direction < kFootingDirections; ++direction) {
        const float angle = kTwoPi * static_cast<float>(direction) / kFootingDirections;
        const float dx = std::cos(angle);
        const float dz = std::sin(angle);
        for (float d = 0.0f; d < footing; d += kFootingStep)
            if (!OnTiles(match, stonePosition.x + d * dx, stonePosition.z + d * dz)) {
                footing = d;
                break;
            }
    }
    return footing;
}

ShotOutcome SimulatePlan(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                         const ShotPlan& plan, SimulationEnd end) {
    // The same ticks of selection and charge as on the live match: the first tick takes the poses
    // again from the board as it settled, and the shot is aimed from those.
    Match match(std::move(shapes), snapshot);
    ShotOutcome outcome;
    const bool quick = end == SimulationEnd::Glance;
    const std::uint32_t cap = quick ? kGlanceTickCap : kOutcomeTickCap;
    std::uint32_t stillTicks = 0;
    if (CarryOutPlan(match, plan))
        while (!match.AtRest() && outcome.ticks < cap && !(quick && stillTicks >= Match::kRestTicks)) {
            match.Tick();
            ++outcome.ticks;
            stillTicks = quick && StandingStonesSettled(match) ? stillTicks + 1 : 0;
        }
    outcome.rested = match.AtRest();
    outcome.winner = match.GetWinner();
    for (const Side side : {Side::Red, Side::Blue}) {
        const auto s = static_cast<std::size_t>(side);
        outcome.down[s] = match.DownCount(side);
        for (int stone = 0; stone < kStonesPerSide; ++stone)
            if (!match.IsDown(side, stone)) {
                const NxVec3 position = match.Position(StoneBody(side, stone));
                const float footing = StoneFooting(match, position);
                outcome.footing[s] += footing;
                const NxVec3 ahead =
                    quick ? position +
                                match.Actor(StoneBody(side, stone))->getLinearVelocity() * kGlanceLookAhead
                          : position;
                const bool flying =
                    quick && position.y > BoardBodies()[StoneBody(side, stone)].start.y + kFlightHeight;
                outcome.falling[s] += footing == 0.0f || !OnTiles(match, ahead.x, ahead.z) || flying ? 1 : 0;
            }
    }
    outcome.bodyHash = match.BodyHash();
    return outcome;
}

bool CarryOutPlan(Match& match, const ShotPlan& plan) {
    match.Tick({plan.stone, true});
    match.StartCharging();
    for (int i = 0; i < plan.chargeTicks; ++i)
        match.Tick();
    return match.Fire(match.AimShot(plan.eye));
}
