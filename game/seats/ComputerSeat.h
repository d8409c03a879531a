#pragma once
// The computer at the board: plays the sides the command line or the start menu gives it, with
// the commands a player's hands would give. When the board rests with a computer side to play it
// starts a search on worker threads and lets the game run on; from a tick fixed by the match (the
// rest tick + kThinkTicks) it selects the planned stone for a tick, swings the camera's eye to the
// planned eye point, charges for the planned ticks and fires from that eye. A search late at that
// tick is waited for only where the run must replay exactly (played and recorded runs); elsewhere
// the game ticks on and the computer acts on the tick after its search ends.
#include "ai/ComputerPlayer.h"
#include "game/input/PlayerCommand.h"

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

class ComputerSeat {
public:
    /// Ticks from the rest to the stone's selection: the search's time (0.5 s).
    static constexpr std::uint32_t kThinkTicks = 30;
    /// Ticks the camera takes to swing to the aim (0.5 s).
    static constexpr std::uint32_t kSwingTicks = 30;
    /// Ticks a run with the computer on both sides goes on after the win before it ends (3 s).
    static constexpr std::uint32_t kEndTicks = 180;

    /// The computer plays red and blue where a level is given; its players draw from seed (BLUE's
    /// from seed + 1). exactTicks: the decision is taken exactly at its tick, the game's tick
    /// waiting for a late search (a played or recorded run); otherwise no tick ever waits.
    ComputerSeat(std::optional<ComputerLevel> red, std::optional<ComputerLevel> blue, std::uint64_t seed,
                 bool exactTicks = false);
    /// Waits for a search still running.
    ~ComputerSeat();
    ComputerSeat(const ComputerSeat&) = delete;
    ComputerSeat& operator=(const ComputerSeat&) = delete;

    /// Before the game's match tick: the stone key the computer holds this tick, else heldKey.
    std::int32_t SelectionKey(std::int32_t heldKey) const;
    /// After the game's match tick and its camera follow: starts a search when the board of match
    /// (on shapes) has come to rest with a computer side to play, takes the decision at its tick;
    /// then the tick's command: the camera's aim, the charge and the shot. viewEye: where the
    /// camera's eye is now (the swing starts there).
    PlayerCommand AfterTick(const Match& match, const std::shared_ptr<const BodyShapes>& shapes,
                            const NxVec3& viewEye);
    /// While the computer aims: from its eye along the swing at the stone of match; none otherwise.
    /// The camera looks so after every follow (also between ticks).
    std::optional<CameraAim> Aim(const Match& match) const;

    /// True when the computer plays a side.
    bool Plays(Side which) const { return levels[static_cast<std::size_t>(which)].has_value(); }
    /// True when the computer plays both sides and a side won kEndTicks ago or more.
    bool RunOver(const Match& match) const;
    /// True while a search runs for the side to play.
    bool Thinking() const { return phase == Phase::Thinking; }
    /// The HUD line: which level plays which side, and whether the computer thinks now.
    std::string StatusLine() const;

private:
    enum class Phase {
        Waiting,   ///< for a resting board with a computer side to play
        Thinking,  ///< the search runs; the decision is taken at actTick
        Selecting, ///< the next tick holds the planned stone's key
        Swinging,  ///< the camera's eye moves to the planned eye point
        Charging,  ///< the gauge rises for the planned ticks, then the shot
    };

    /// The player of a side, or null for a human side.
    const ComputerPlayer* PlayerOf(Side which) const;
    /// Starts the search of the side to play on a resting board.
    void StartThinking(const Match& match);
    /// Takes the decision (waiting for the search); back to Waiting unless the board has rested
    /// all along since the search started (no shot, restart or new world) with the same side to
    /// play.
    void TakeDecision(const Match& match);
    /// Adds the shot from the plan's eye point to command.
    void Fire(const Match& match, PlayerCommand& command);

    std::array<std::optional<ComputerLevel>, 2> levels; ///< by Side
    std::uint64_t seed;
    bool exactTicks;
    std::shared_ptr<const BodyShapes> shapes; ///< the shapes the players were made on
    std::array<std::unique_ptr<ComputerPlayer>, 2> players;
    Phase phase = Phase::Waiting;
    std::future<ComputerDecision> search;
    std::uint32_t searchTick = 0; ///< match tick the search started at, the board at rest
    std::uint32_t restTicks = 0;  ///< the match's rest count then
    std::uint32_t actTick = 0;    ///< match tick of the decision; the next one selects the stone
    std::uint32_t phaseTicks = 0; ///< ticks spent in the present phase
    ComputerDecision decision;
    Side side = Side::Red;     ///< the side the decision is for
    NxVec3 swingFrom{};        ///< the camera's eye when the swing began
    std::uint32_t winTick = 0; ///< match tick when a side was first seen winning; 0: none yet
};
