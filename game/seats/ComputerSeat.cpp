/*
 * Runs the computer's turns as a state machine that AfterTick advances once per tick. Waiting
 * starts a background search on a snapshot, Thinking collects it at actTick, and Selecting lends
 * the stone's key to SelectionKey. Swinging eases the eye toward the plan, and Charging counts
 * ticks until the shot. Aim reads the same phase and counters, so the camera can ask between
 * ticks.
 */
#include "game/seats/ComputerSeat.h"

#include <algorithm>
#include <chrono>

namespace {

std::size_t Index(Side side) {
    return static_cast<std::size_t>(side);
}

const char* SideName(Side side) {
    return side == Side::Red ? "RED" : "BLUE";
}

} // namespace

ComputerSeat::ComputerSeat(std::optional<ComputerLevel> red, std::optional<ComputerLevel> blue,
                           std::uint64_t playerSeed, bool exactDecisions)
    : levels{red, blue}, seed(playerSeed), exactTicks(exactDecisions) {}

// Blocks until a running search ends, because its task reads a player that this seat owns.
ComputerSeat::~ComputerSeat() {
    if (search.valid())
        search.wait();
}

const ComputerPlayer* ComputerSeat::PlayerOf(Side which) const {
    return players[Index(which)].get();
}

std::int32_t ComputerSeat::SelectionKey(std::int32_t heldKey) const {
    return phase == Phase::Selecting ? decision.plan.stone : heldKey;
}

// The snapshot is captured by value, so the worker reads its own copy while the match ticks on.
// The decision is due kThinkTicks later: a search started at tick 100 acts at tick 130.
void ComputerSeat::StartThinking(const Match& match) {
    side = match.SideToPlay();
    const MatchSnapshot snapshot = match.Snapshot();
    searchTick = snapshot.tick;
    restTicks = snapshot.restTicks;
    actTick = searchTick + kThinkTicks;
    const ComputerPlayer* player = PlayerOf(side);
    search = std::async(std::launch::async, [player, snapshot] { return player->Decide(snapshot); });
    phase = Phase::Thinking;
}

void ComputerSeat::TakeDecision(const Match& match) {
    decision = search.get();
    const MatchSnapshot now = match.Snapshot();
    // The rest count grows by exactly the elapsed ticks only if the board rested on every one of
    // them. A search started at tick 100 with 40 rests needs 70 rests at tick 130; one moving tick
    // gives 69, and the decision is dropped.
    const bool restedAllAlong = now.restTicks - restTicks == now.tick - searchTick;
    const bool sameBoard = restedAllAlong && match.SideToPlay() == side &&
                           match.GetWinner() == Winner::None && !match.Charging();
    phase = sameBoard ? Phase::Selecting : Phase::Waiting;
}

PlayerCommand ComputerSeat::AfterTick(const Match& match,
                                      const std::shared_ptr<const BodyShapes>& matchShapes,
                                      const NxVec3& viewEye) {
    PlayerCommand command;
    // winTick keeps the first tick on which a winner was seen, and it is cleared once the match
    // has no winner again.
    if (match.GetWinner() == Winner::None)
        winTick = 0;
    else if (winTick == 0)
        winTick = match.Ticks();
    // When the shapes pointer differs, the running search is waited out and discarded. Each
    // computer side then gets a new player seeded with seed plus its side index.
    if (matchShapes != shapes) {
        // A new device made new shapes: players on them, and nothing searched on the old ones.
        if (search.valid())
            search.wait();
        search = {};
        shapes = matchShapes;
        for (const Side s : {Side::Red, Side::Blue})
            players[Index(s)] =
                levels[Index(s)] && shapes
                    ? std::make_unique<ComputerPlayer>(shapes, *levels[Index(s)], seed + Index(s))
                    : nullptr;
        phase = Phase::Waiting;
    }
    switch (phase) {
    case Phase::Waiting:
        if (match.AtRest() && match.GetWinner() == Winner::None && !match.Charging() &&
            PlayerOf(match.SideToPlay()))
            StartThinking(match);
        break;
    case Phase::Thinking:
        // With exactTicks, the get in TakeDecision blocks on a late search; otherwise only a
        // finished search is taken, and later ticks retry.
        if (match.Ticks() >= actTick &&
            (exactTicks || search.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            TakeDecision(match);
        break;
    // SelectionKey has already given this tick the stone's key; the swing starts from wherever the
    // camera's eye is now.
    case Phase::Selecting:
        swingFrom = viewEye;
        phaseTicks = 0;
        phase = Phase::Swinging;
        command.aim = Aim(match);
        break;
    case Phase::Swinging:
        command.aim = Aim(match);
        if (++phaseTicks < kSwingTicks)
            break;
        command.Add(PlayerAct::Charge);
        phaseTicks = 0;
        phase = Phase::Charging;
        // A plan with zero charge ticks fires on the same tick that the charge starts.
        if (decision.plan.chargeTicks == 0)
            Fire(match, command);
        break;
    case Phase::Charging:
        command.aim = Aim(match);
        if (++phaseTicks >= static_cast<std::uint32_t>(decision.plan.chargeTicks))
            Fire(match, command);
        break;
    }
    return command;
}

std::optional<CameraAim> ComputerSeat::Aim(const Match& match) const {
    if (phase != Phase::Swinging && phase != Phase::Charging)
        return std::nullopt;
    // t is (phaseTicks + 1) / kSwingTicks, eased by smoothstep: at phaseTicks 14, t is 0.5 and
    // eased is 0.5. While charging, the eye is pinned at the plan's point.
    const float t =
        phase == Phase::Charging ? 1.0f : std::min(1.0f, static_cast<float>(phaseTicks + 1) / kSwingTicks);
    const float eased = t * t * (3.0f - 2.0f * t);
    const NxVec3 eye = t >= 1.0f ? decision.plan.eye : swingFrom + (decision.plan.eye - swingFrom) * eased;
    return CameraAim{eye, match.Position(StoneBody(side, decision.plan.stone))};
}

void ComputerSeat::Fire(const Match& match, PlayerCommand& command) {
    command.aim = Aim(match);
    command.fireEye = decision.plan.eye;
    command.Add(PlayerAct::Fire);
    phase = Phase::Waiting;
}

bool ComputerSeat::RunOver(const Match& match) const {
    return levels[0] && levels[1] && winTick != 0 && match.Ticks() >= winTick + kEndTicks;
}

std::string ComputerSeat::StatusLine() const {
    std::string line;
    for (const Side s : {Side::Red, Side::Blue})
        line += std::string(SideName(s)) + " " +
                (levels[Index(s)] ? ComputerPolicyName(*levels[Index(s)]) : std::string("player")) + "  ";
    if (phase == Phase::Thinking)
        line += std::string(SideName(side)) + " is thinking...";
    return line;
}
