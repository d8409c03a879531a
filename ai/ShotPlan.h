#pragma once
// A shot as the computer plays it: through the game's own controls (a stone key, an eye point to
// aim from, a number of charging ticks), and what it does to the board, found by playing it on a
// match of its own.
#include "match/Match.h"

#include <array>
#include <cstdint>
#include <memory>

/// Charging ticks past which the gauge stays at kGaugeMax.
constexpr int kMaxChargeTicks = 120;
/// Ticks a simulated shot may run before its outcome is read anyway (25 s of play).
constexpr std::uint32_t kOutcomeTickCap = 1500;
/// Ticks a search's simulations run at most (3 s of play: a lob across the board lands).
constexpr std::uint32_t kGlanceTickCap = 180;
/// Seconds ahead a stone still sliding at the end of a glance is followed in a straight line.
constexpr float kGlanceLookAhead = 0.5f;

/// How long a simulated shot runs. A tick costs a third of a millisecond while the board is awake
/// and little once it sleeps again (with fallen stones rolling on the ground), so a search glances
/// at its candidates rather than waiting for the rest.
enum class SimulationEnd {
    Rest,   ///< until the board rests (Match::AtRest): the exact outcome
    Glance, ///< until every standing stone has been still (or sinking beside the tiles) for
            ///< Match::kRestTicks, at most
            ///< kGlanceTickCap; fallen stones rolling on the ground are not followed, and a
            ///< standing stone off the tiles, heading off them or in flight counts as falling
};

/// A shot of the side to play, as its controls make it.
struct ShotPlan {
    std::int32_t stone = 0;       ///< the stone 0..4 selected with its key
    NxVec3 eye{};                 ///< the camera's eye at the release: the shot is AimShot(eye)
    std::int32_t chargeTicks = 0; ///< ticks charged from kGaugeStart before the release
    bool operator==(const ShotPlan&) const = default;
};

/// What a shot did, read when the simulation ended (or at its tick cap).
struct ShotOutcome {
    std::array<int, 2> down{};    ///< stones down, indexed by Side (RED, BLUE)
    Winner winner = Winner::None; ///< the match's winner then
    std::array<int, 2>
        falling{}; ///< by Side: standing stones off the tiles (Glance: or heading off, or flying)
    std::array<float, 2> footing{}; ///< by Side: summed footing of the standing stones (see StoneFooting)
    std::uint32_t ticks = 0;        ///< ticks from the release until the board rested
    bool rested = false;            ///< false when kOutcomeTickCap ran out first
    std::uint64_t bodyHash = 0;     ///< Match::BodyHash of the board then
    float travel = 0;               ///< farthest any stone moved from where it rested, scene units
    std::array<int, 2> teetering{}; ///< by Side: standing stones not falling with footing below
                                    ///< kTeeterFooting, for the next shot to push off
    std::array<int, 2> huddled{};   ///< by Side: standing stones not falling within kHuddleDistance
                                    ///< of another such stone of their side: one shot takes both
    bool operator==(const ShotOutcome&) const = default;
};

/// The gauge after ticks of charging from kGaugeStart (ChargedGauge applied ticks times).
float GaugeAfterCharging(int ticks);
/// The eye that flicks a stone at stonePosition horizontally along yaw (radians from +x towards
/// +z), pressing down by elevation (radians; the eye above the stone), from the aiming distance.
NxVec3 AimEye(const NxVec3& stonePosition, float yaw, float elevation);
/// Distance between a standing stone and the nearest point off the board's tiles (scene units),
/// at most kFootingCap; the tiles as they stand in match.
float StoneFooting(const Match& match, const NxVec3& stonePosition);
/// Footing counted per stone at most this (scene units).
constexpr float kFootingCap = 8.0f;
/// A standing stone with less footing than this (scene units) teeters on the edge.
constexpr float kTeeterFooting = 3.0f;
/// Two stones of a side closer than this (scene units, between their frames) huddle.
constexpr float kHuddleDistance = 12.0f;

/// The board's tiles that still carry stones, where a set of poses (board order) places them.
class BoardTiles {
public:
    explicit BoardTiles(const std::array<D3DXMATRIX, kBodyCount>& poses);
    explicit BoardTiles(const Match& match);
    /// True over a carrying tile (or the seam between two).
    bool Carry(float x, float z) const;
    /// StoneFooting on these tiles.
    float Footing(const NxVec3& stonePosition) const;

private:
    std::array<NxVec3, kBoardTiles> centres{};
    int count = 0;
};

/// True when the stone body (board order) at position moves slower than Match::kRestSpeed, or has
/// sunk below the tiles' tops beside them, on its way down.
bool StoneSettled(const BoardTiles& tiles, int body, const NxVec3& position, const NxActor& actor);

/// Where a stone is at the end of a simulated shot, and how it moves.
struct StoneState {
    bool standing = false; ///< not down
    NxVec3 position{};     ///< its frame's position, scene units
    NxVec3 velocity{};     ///< of its centre of mass, scene units per second
};
/// Fills outcome's falling, footing, teetering and huddled from the stones (board order) on tiles; with
/// lookAhead, a stone also counts as falling when it is in flight or its velocity carries it off the tiles
/// within kGlanceLookAhead.
void ReadStones(const BoardTiles& tiles, const std::array<StoneState, 2 * kStonesPerSide>& stones,
                bool lookAhead, ShotOutcome& outcome);

/// Carries plan out (CarryOutPlan) on a match of its own built from snapshot (a resting board)
/// and plays on until end; until the board rests it is exactly what the same plan does on the
/// match the snapshot was taken from.
ShotOutcome SimulatePlan(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                         const ShotPlan& plan, SimulationEnd end = SimulationEnd::Rest);
/// Carries plan out on match through its controls: one tick holding the stone's key, the charge
/// for plan.chargeTicks ticks, then the release aimed from plan.eye. The result of Fire.
bool CarryOutPlan(Match& match, const ShotPlan& plan);
