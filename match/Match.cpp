/*
 * Runs one match in its own physics scene. Build makes the scene and one actor per body, and Tick
 * steps it twice per frame around the rule checks. The rules' state lives in a MatchSnapshot that
 * Snapshot completes with the bodies' motion, so Restore can rebuild the same match. Settle
 * rebuilds the world from its own snapshot with all motion removed, and both Fire and the rest
 * count lead into it. Every public action is logged to the optional journal, and Replay feeds such
 * a journal back through the same public calls.
 */
#include "match/Match.h"

#include "physics/NxActor.h"
#include "physics/NxScene.h"
#include "physics/WorldParts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <cmath>

namespace {

bool Finite(const NxVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Length(const NxVec3& v) {
    return std::sqrt(v.dot(v));
}

} // namespace

Match::Match(std::shared_ptr<const BodyShapes> bodyShapes) : shapes(std::move(bodyShapes)) {
    Build(nullptr);
}

Match::Match(std::shared_ptr<const BodyShapes> bodyShapes, const MatchSnapshot& snapshot)
    : shapes(std::move(bodyShapes)) {
    Restore(snapshot);
}

Match::~Match() = default;

void Match::Build(const MatchSnapshot* snapshot) {
    // Actors are cleared before the scene is replaced. When the scene cannot be made every actor
    // stays null, and IsDown then counts every stone as down.
    actors = {};
    scene = CreateWorldScene(shapes->Sdk());
    if (scene == nullptr)
        return;
    for (int i = 0; i < kBodyCount; ++i) {
        const BodySpec& body = BoardBodies()[i];
        NxActor* actor = CreateShapeActor(*scene, shapes->Shape(i), body.start, body.density);
        if (actor && snapshot)
            actor->setBodyState(snapshot->bodies[static_cast<std::size_t>(i)]);
        actors[static_cast<std::size_t>(i)] = actor;
    }
    // With a snapshot the poses are not synced here: Restore copies the snapshot's poses into
    // state afterwards, and Settle keeps the ones already there.
    scene->setStepRemainder(snapshot ? snapshot->stepRemainder : 0.0f);
    if (!snapshot)
        SyncPoses();
}

void Match::Restore(const MatchSnapshot& snapshot) {
    Build(&snapshot);
    state = snapshot;
}

MatchSnapshot Match::Snapshot() const {
    MatchSnapshot snapshot = state;
    for (int i = 0; i < kBodyCount; ++i)
        if (const NxActor* actor = actors[static_cast<std::size_t>(i)])
            snapshot.bodies[static_cast<std::size_t>(i)] = actor->getBodyState();
    snapshot.stepRemainder = scene ? scene->getStepRemainder() : 0.0f;
    return snapshot;
}

void Match::Settle() {
    MatchSnapshot still = Snapshot();
    for (NxBodyState& body : still.bodies) {
        body.linearVelocity = {};
        body.angularVelocity = {};
        body.activation = ISLAND_SLEEPING;
        body.deactivationTime = 0;
    }
    still.stepRemainder = 0;
    Build(&still);
}

void Match::Tick(const TickInput& input) {
    // Only a change of input is logged, so a journal holds one Input event per change, and Replay
    // keeps that input until the next one.
    if (!(input == lastInput)) {
        lastInput = input;
        Log(MatchEvent::Kind::Input, input);
    }
    if (scene)
        StepScene(*scene);
    if (state.charging)
        state.gauge = ChargedGauge(state.gauge);
    if (input.selectStone >= 0 && input.selectStone < kStonesPerSide)
        state.selectedStone = input.selectStone;
    SyncPoses();
    MarkDownStones();
    CheckWinner();
    if (scene)
        StepScene(*scene);
    if (input.follow)
        state.deadStone = IsDown(SideToPlay(), state.selectedStone);
    ++state.tick;
    // The count rises only while all bodies stay under kRestSpeed. Settle runs on the tick the
    // count reaches kRestTicks exactly, the fifth still tick in a row, so it runs once per rest;
    // later still ticks push the count past 5 without settling again.
    if (!AllStill()) {
        state.restTicks = 0;
    } else if (++state.restTicks == kRestTicks) {
        Settle();
    }
}

void Match::StartCharging() {
    state.charging = true;
    Log(MatchEvent::Kind::Charge);
}

Shot Match::AimShot(const NxVec3& eye) const {
    const Side side = SideToPlay();
    return MakeShot(side, state.selectedStone, Position(StoneBody(side, state.selectedStone)), eye,
                    state.gauge);
}

bool Match::Fire(const Shot& shot) {
    if (state.deadStone || shot.side != SideToPlay() || shot.stone != state.selectedStone ||
        !(shot.gauge >= kGaugeStart && shot.gauge <= kGaugeMax) || !Finite(shot.velocityChange))
        return false;
    Log(MatchEvent::Kind::Fire, {}, shot);
    // Settling first means the sleep timers and small velocities of a resting board do not change
    // how the shot plays.
    if (AtRest())
        Settle();
    state.charging = false;
    if (NxActor* stone = actors[static_cast<std::size_t>(StoneBody(shot.side, shot.stone))]) {
        const NxVec3 position = Position(StoneBody(shot.side, shot.stone));
        // NX_VELOCITY_CHANGE applies the vector directly as a velocity change, at the stone's
        // frame origin as read from the last synced pose.
        stone->addForceAtPos(shot.velocityChange, position, NX_VELOCITY_CHANGE);
    }
    state.restTicks = 0;
    state.blueTurn = !state.blueTurn;
    state.gauge = kGaugeStart;
    return true;
}

bool Match::Restart() {
    if (state.winner == Winner::None)
        return false;
    Log(MatchEvent::Kind::Restart);
    for (int i = 0; i < kStonesPerSide; ++i)
        if (NxActor* actor = actors[static_cast<std::size_t>(StoneBody(Side::Red, i))])
            actor->setGlobalPosition(RedStart(i));
    for (int i = 0; i < kStonesPerSide; ++i)
        if (NxActor* actor = actors[static_cast<std::size_t>(StoneBody(Side::Blue, i))])
            actor->setGlobalPosition(BlueStart(i));
    const NxMat33 upright;
    for (int i = 0; i < kStonesPerSide; ++i) {
        if (NxActor* actor = actors[static_cast<std::size_t>(StoneBody(Side::Red, i))])
            actor->setGlobalOrientation(upright);
        if (NxActor* actor = actors[static_cast<std::size_t>(StoneBody(Side::Blue, i))])
            actor->setGlobalOrientation(upright);
    }
    state.winner = Winner::None;
    state.downStones = 0;
    state.restTicks = 0;
    return true;
}

void Match::ResetBodies() {
    Log(MatchEvent::Kind::Reset);
    Build(nullptr);
    state.downStones = 0;
    state.restTicks = 0;
}

NxVec3 Match::Position(int body) const {
    const D3DXMATRIX& pose = Pose(body);
    // D3DX matrices are row-major with the translation in the fourth row, so _41, _42 and _43 are
    // the frame's x, y and z.
    return {pose._41, pose._42, pose._43};
}

bool Match::IsDown(Side side, int stone) const {
    return actors[static_cast<std::size_t>(StoneBody(side, stone))] == nullptr ||
           StoneDown(state, side, stone);
}

int Match::DownCount(Side side) const {
    int down = 0;
    for (int i = 0; i < kStonesPerSide; ++i)
        down += IsDown(side, i) ? 1 : 0;
    return down;
}

std::uint64_t Match::BodyHash() const {
    return PosesHash(state.poses);
}

void Match::SyncPoses() {
    for (int i = 0; i < kBodyCount; ++i)
        if (const NxActor* actor = actors[static_cast<std::size_t>(i)])
            state.poses[static_cast<std::size_t>(i)] = PoseToMatrix(actor);
        else
            D3DXMatrixTranslation(&state.poses[static_cast<std::size_t>(i)], BoardBodies()[i].start.x,
                                  BoardBodies()[i].start.y, BoardBodies()[i].start.z);
}

void Match::MarkDownStones() {
    for (const Side side : {Side::Red, Side::Blue})
        for (int stone = 0; stone < kStonesPerSide; ++stone)
            if (IsDown(side, stone))
                state.downStones |= static_cast<std::uint16_t>(1u << StoneBody(side, stone));
}

void Match::CheckWinner() {
    // Both sides down in one tick: RED, checked last, wins.
    if (DownCount(Side::Red) == kStonesPerSide)
        state.winner = Winner::Blue;
    if (DownCount(Side::Blue) == kStonesPerSide)
        state.winner = Winner::Red;
}

bool Match::AllStill() const {
    for (const NxActor* actor : actors)
        if (actor && (Length(actor->getLinearVelocity()) >= kRestSpeed ||
                      Length(actor->getAngularVelocity()) >= kRestSpeed))
            return false;
    return true;
}

void Match::Log(MatchEvent::Kind kind, const TickInput& input, const Shot& shot) {
    if (journal)
        journal->push_back({state.tick, kind, input, shot});
}

void Match::Replay(Match& match, const std::vector<MatchEvent>& journal, std::uint32_t ticks) {
    TickInput input;
    std::size_t next = 0;
    for (std::uint32_t tick = match.Ticks();; ++tick) {
        // Events stamped at or before the current tick are applied before that tick is played.
        // This matches Log, which stamps state.tick before Tick increments it.
        for (; next < journal.size() && journal[next].tick <= tick; ++next) {
            const MatchEvent& event = journal[next];
            switch (event.kind) {
            case MatchEvent::Kind::Input:
                input = event.input;
                break;
            case MatchEvent::Kind::Charge:
                match.StartCharging();
                break;
            case MatchEvent::Kind::Fire:
                match.Fire(event.shot);
                break;
            case MatchEvent::Kind::Restart:
                match.Restart();
                break;
            case MatchEvent::Kind::Reset:
                match.ResetBodies();
                break;
            }
        }
        // Events at tick equal to ticks are still applied before stopping. From a new match with
        // ticks 3, the loop plays ticks 0, 1 and 2 and ends with Ticks() at 3 and any tick-3 event
        // done.
        if (tick >= ticks)
            break;
        match.Tick(input);
    }
}
