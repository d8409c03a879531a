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

float Speed(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

/// True when every standing stone either moves slower than the rest speed or has sunk below the
/// tiles' tops beside them, on its way down.
bool StandingStonesSettled(const Match& match) {
    const BoardTiles tiles(match);
    for (const Side side : {Side::Red, Side::Blue})
        for (int stone = 0; stone < kStonesPerSide; ++stone) {
            const int body = StoneBody(side, stone);
            const NxActor* actor = match.Actor(body);
            if (actor && !match.IsDown(side, stone) &&
                !StoneSettled(tiles, body, match.Position(body), *actor))
                return false;
        }
    return true;
}

} // namespace

bool StoneSettled(const BoardTiles& tiles, int body, const NxVec3& position, const NxActor& actor) {
    const bool sinking =
        position.y < BoardBodies()[body].start.y - kSinkDepth && !tiles.Carry(position.x, position.z);
    return sinking || (Speed(actor.getLinearVelocity()) < Match::kRestSpeed &&
                       Speed(actor.getAngularVelocity()) < Match::kRestSpeed);
}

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

BoardTiles::BoardTiles(const std::array<D3DXMATRIX, kBodyCount>& poses) {
    for (int tile = 0; tile < kBoardTiles; ++tile) {
        const D3DXMATRIX& pose = poses[static_cast<std::size_t>(kFirstTile + tile)];
        if (pose._42 > BoardBodies()[kFirstTile + tile].start.y - kTileDropped)
            centres[static_cast<std::size_t>(count++)] = {pose._41, pose._42, pose._43};
    }
}

BoardTiles::BoardTiles(const Match& match) {
    for (int tile = 0; tile < kBoardTiles; ++tile) {
        const NxVec3 centre = match.Position(kFirstTile + tile);
        if (centre.y > BoardBodies()[kFirstTile + tile].start.y - kTileDropped)
            centres[static_cast<std::size_t>(count++)] = centre;
    }
}

bool BoardTiles::Carry(float x, float z) const {
    for (int tile = 0; tile < count; ++tile) {
        const NxVec3& centre = centres[static_cast<std::size_t>(tile)];
        if (std::abs(x - centre.x) <= kTileHalfWidth && std::abs(z - centre.z) <= kTileHalfWidth)
            return true;
    }
    return false;
}

float BoardTiles::Footing(const NxVec3& stonePosition) const {
    constexpr float kTwoPi = 6.2831853f;
    float footing = kFootingCap;
    for (int direction = 0; direction < kFootingDirections; ++direction) {
        const float angle = kTwoPi * static_cast<float>(direction) / kFootingDirections;
        const float dx = std::cos(angle);
        const float dz = std::sin(angle);
        for (float d = 0.0f; d < footing; d += kFootingStep)
            if (!Carry(stonePosition.x + d * dx, stonePosition.z + d * dz)) {
                footing = d;
                break;
            }
    }
    return footing;
}

float StoneFooting(const Match& match, const NxVec3& stonePosition) {
    return BoardTiles(match).Footing(stonePosition);
}

void ReadStones(const BoardTiles& tiles, const std::array<StoneState, 2 * kStonesPerSide>& stones,
                bool lookAhead, ShotOutcome& outcome) {
    std::array<bool, 2 * kStonesPerSide> staying{};
    for (int body = 0; body < 2 * kStonesPerSide; ++body) {
        const StoneState& stone = stones[static_cast<std::size_t>(body)];
        if (!stone.standing)
            continue;
        const auto s = static_cast<std::size_t>(body < kStonesPerSide ? Side::Red : Side::Blue);
        const float footing = tiles.Footing(stone.position);
        outcome.footing[s] += footing;
        const NxVec3 ahead = lookAhead ? stone.position + stone.velocity * kGlanceLookAhead : stone.position;
        const bool flying = lookAhead && stone.position.y > BoardBodies()[body].start.y + kFlightHeight;
        const bool falling = footing == 0.0f || !tiles.Carry(ahead.x, ahead.z) || flying;
        outcome.falling[s] += falling ? 1 : 0;
        outcome.teetering[s] += !falling && footing < kTeeterFooting ? 1 : 0;
        staying[static_cast<std::size_t>(body)] = !falling;
    }
    for (int body = 0; body < 2 * kStonesPerSide; ++body) {
        const int first = body < kStonesPerSide ? 0 : kStonesPerSide;
        for (int other = first; other < first + kStonesPerSide; ++other) {
            const NxVec3 apart = stones[static_cast<std::size_t>(body)].position -
                                 stones[static_cast<std::size_t>(other)].position;
            if (other != body && staying[static_cast<std::size_t>(body)] &&
                staying[static_cast<std::size_t>(other)] &&
                apart.dot(apart) < kHuddleDistance * kHuddleDistance) {
                ++outcome.huddled[body < kStonesPerSide ? 0 : 1];
                break;
            }
        }
    }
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
    std::array<StoneState, 2 * kStonesPerSide> stones;
    for (const Side side : {Side::Red, Side::Blue})
        for (int stone = 0; stone < kStonesPerSide; ++stone) {
            const int body = StoneBody(side, stone);
            StoneState& state = stones[static_cast<std::size_t>(body)];
            state.standing = !match.IsDown(side, stone);
            state.position = match.Position(body);
            if (state.standing)
                state.velocity = match.Actor(body)->getLinearVelocity();
            const D3DXMATRIX& rested = snapshot.poses[static_cast<std::size_t>(body)];
            const NxVec3 moved = state.position - NxVec3{rested._41, rested._42, rested._43};
            outcome.travel = std::max(outcome.travel, std::sqrt(moved.dot(moved)));
        }
    for (const Side side : {Side::Red, Side::Blue})
        outcome.down[static_cast<std::size_t>(side)] = match.DownCount(side);
    ReadStones(BoardTiles(match), stones, quick, outcome);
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
