/*
 * Runs one hard computer-player search per Start on an async thread and hands its Suggestion back
 * through a future. Latest polls without blocking and caches the result once it is taken. Start
 * and the destructor wait for an unfinished search before it is replaced or the hint is destroyed.
 */
#include "game/assist/ShotHint.h"

#include "ai/ComputerPlayer.h"

#include <chrono>

ShotHint::~ShotHint() {
    if (search.valid())
        search.wait();
}

void ShotHint::Start(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot) {
    if (search.valid())
        search.wait();
    latest.reset();
    boardHash = snapshot.Hash();
    // The board's hash seeds the search: the same board gets the same suggestion. One thread, so
    // that the frame loop keeps the other core.
    search = std::async(std::launch::async, [shapes = std::move(shapes), snapshot, seed = boardHash] {
        const ComputerPlayer player(shapes, ComputerLevel::Hard, seed, 1);
        const Side side = snapshot.blueTurn ? Side::Blue : Side::Red;
        const Side other = side == Side::Red ? Side::Blue : Side::Red;
        const ComputerDecision decision = player.Decide(snapshot);
        Suggestion suggestion;
        suggestion.plan = decision.plan;
        suggestion.gauge = GaugeAfterCharging(suggestion.plan.chargeTicks);
        // knocks counts only the other side's stones newly down. If the prediction ends with 5 of
        // them down and the snapshot already has 3 down, the suggestion reports 2.
        suggestion.knocks = decision.predicted.down[static_cast<std::size_t>(other)] -
                            Match(shapes, snapshot).DownCount(other);
        suggestion.prediction = ShotPrediction::Play(
            shapes, snapshot, side, suggestion.plan.stone,
            [&suggestion](Match& match) { return CarryOutPlan(match, suggestion.plan); }, kTicks);
        return suggestion;
    });
}

const std::optional<ShotHint::Suggestion>& ShotHint::Latest() {
    // get() invalidates the future, so the result is taken once and Searching turns false.
    if (search.valid() && search.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        latest = search.get();
    return latest;
}
