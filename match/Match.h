#pragma once
// A match on its own: the 22 bodies in a physics world of their own, the turn and match rules,
// the gauge and the shot, advanced one tick (one game frame: two physics steps and the rules) at
// a time. No window, device or sound: the game draws it, and anything that needs to look ahead
// (a computer player, a preview) runs matches of its own from a snapshot, on any thread. Two
// matches share only their BodyShapes, read-only.
#include "match/BodyShapes.h"
#include "match/MatchSnapshot.h"
#include "match/Shot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class NxActor;
class NxScene;

/// What the players' hands give one tick.
struct TickInput {
    std::int32_t selectStone = -1; ///< stone 0..4 whose key is held this tick; -1: none
    bool follow = true;            ///< the view follows the selected stone, so deadStone is updated
    bool operator==(const TickInput&) const = default;
};

/// Something done to a match, stamped with the number of ticks played when it was done. The list
/// of them replays the match (Match::Replay).
struct MatchEvent {
    enum class Kind : std::uint8_t {
        Input,   ///< the tick input changed to `input` from this tick on
        Charge,  ///< StartCharging
        Fire,    ///< Fire(shot) was taken
        Restart, ///< Restart was taken
        Reset,   ///< ResetBodies
    };
    std::uint32_t tick = 0;
    Kind kind = Kind::Input;
    TickInput input;
    Shot shot;
};

class Match {
public:
    /// Speed below which a body counts as still: scene units (or radians) per second.
    static constexpr float kRestSpeed = 0.5f;
    /// Ticks every body must stay still before the board is at rest.
    static constexpr std::uint32_t kRestTicks = 5;

    /// A new match: bodies at their start positions, RED to play, stone 0 selected.
    explicit Match(std::shared_ptr<const BodyShapes> shapes);
    /// The match a snapshot describes (taken from a match on the same shapes).
    Match(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // --- Playing ----------------------------------------------------------------------------
    /// One game frame: a physics step, the gauge (while charging), the stone selection, the poses
    /// the rules read, the winner, a second step, the dead-stone flag (while following), then the
    /// rest count; the board settles (see AtRest) on the tick it comes to rest.
    void Tick(const TickInput& input = {});
    /// The charge key went down: the gauge rises from the next tick on.
    void StartCharging();
    /// The shot the side to play would fire now from eye at its selected stone.
    Shot AimShot(const NxVec3& eye) const;
    /// Fires shot and passes the turn with a fresh gauge. Refused (false, nothing changes) while
    /// the selected stone is down, or when the shot is not the side to play's selected stone, its
    /// gauge is out of range or its vector is not finite. From a board at rest the world is first
    /// settled again, so the shot plays exactly as in any match built from this board's snapshot.
    bool Fire(const Shot& shot);
    /// After a win: every stone back upright at its start (velocities kept), none down, no winner.
    /// False, and nothing changes, while nobody has won.
    bool Restart();
    /// A new world with every body at its start position, no stone down; the rest of the rules'
    /// state stays.
    void ResetBodies();

    // --- State ------------------------------------------------------------------------------
    Side SideToPlay() const { return state.blueTurn ? Side::Blue : Side::Red; }
    bool BlueTurn() const { return state.blueTurn; }
    std::int32_t SelectedStone() const { return state.selectedStone; }
    float Gauge() const { return state.gauge; }
    bool Charging() const { return state.charging; }
    bool DeadStone() const { return state.deadStone; }
    Winner GetWinner() const { return state.winner; }
    std::uint32_t Ticks() const { return state.tick; }
    /// World matrix of a body as the rules read it at the last tick (board order).
    const D3DXMATRIX& Pose(int body) const { return state.poses[static_cast<std::size_t>(body)]; }
    /// Position of a body's frame at the last tick.
    NxVec3 Position(int body) const;
    /// True when the stone is down: its height has been at most kDownHeight at a tick since the
    /// match started or restarted (a stone that comes back up stays down for the rules and the
    /// counts), or it has no actor.
    bool IsDown(Side side, int stone) const;
    /// Stones of a side that are down.
    int DownCount(Side side) const;
    /// True once every body has stayed below kRestSpeed for kRestTicks ticks (since the last
    /// shot, restart or new world). The board is then settled: still and asleep, with nothing
    /// carried over from the motion before, so it stays exactly as it is until the next shot.
    bool AtRest() const { return state.restTicks >= kRestTicks; }
    /// The actor of a body (owned by this match's world); for reading only.
    NxActor* Actor(int body) const { return actors[static_cast<std::size_t>(body)]; }

    // --- Snapshots --------------------------------------------------------------------------
    /// The whole state, exactly.
    MatchSnapshot Snapshot() const;
    /// Becomes the match snapshot describes, in a new world.
    void Restore(const MatchSnapshot& snapshot);
    /// MatchHash of the 22 poses in board order: what a run's result line reports.
    std::uint64_t BodyHash() const;

    // --- Journal ----------------------------------------------------------------------------
    /// Everything done to the match from now on is appended to journal (null: nothing is).
    void SetJournal(std::vector<MatchEvent>* events) { journal = events; }
    /// Plays journal's events into match (a new match on the same shapes) and ticks it up to
    /// ticks, so that it ends as the match that wrote the journal did after that many ticks.
    static void Replay(Match& match, const std::vector<MatchEvent>& journal, std::uint32_t ticks);

private:
    /// New world: bodies from snapshot (or at their starts when null).
    void Build(const MatchSnapshot* snapshot);
    /// Rebuilds the world still and asleep at its present poses, nothing carried over.
    void Settle();
    void SyncPoses();
    /// Marks every stone that is down at the poses just synced as down for good.
    void MarkDownStones();
    void CheckWinner();
    bool AllStill() const;
    void Log(MatchEvent::Kind kind, const TickInput& input = {}, const Shot& shot = {});

    std::shared_ptr<const BodyShapes> shapes;
    std::unique_ptr<NxScene> scene;
    std::array<NxActor*, kBodyCount> actors{};
    /// The rules' state and the poses; its bodies and step remainder are filled by Snapshot().
    MatchSnapshot state;
    TickInput lastInput;
    std::vector<MatchEvent>* journal = nullptr;
};
