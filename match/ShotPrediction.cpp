/*
 * Plays a shot, or any other action, forward in a private Match restored from a snapshot. It
 * records the chosen stone's path tick by tick and which stones it newly knocks down. Make is Play
 * with Fire as the action.
 */
#include "match/ShotPrediction.h"

ShotPrediction ShotPrediction::Make(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                                    const Shot& shot, int ticks) {
    ShotPrediction prediction = Play(
        std::move(shapes), snapshot, shot.side, shot.stone,
        [&shot](Match& match) { return match.Fire(shot); }, ticks);
    prediction.shot = shot;
    return prediction;
}

ShotPrediction ShotPrediction::Play(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                                    Side side, std::int32_t stone, const std::function<bool(Match&)>& play,
                                    int ticks) {
    ShotPrediction prediction;
    prediction.snapshotHash = snapshot.Hash();
    Match match(std::move(shapes), snapshot);
    std::array<bool, 2 * kStonesPerSide> downBefore{};
    for (int i = 0; i < 2 * kStonesPerSide; ++i)
        downBefore[static_cast<std::size_t>(i)] =
            match.IsDown(i < kStonesPerSide ? Side::Red : Side::Blue, i % kStonesPerSide);
    // A refused action returns with only the snapshot hash: the path is empty and nothing is
    // knocked, though Make still fills in the shot.
    if (!play(match))
        return prediction;
    const int body = StoneBody(side, stone);
    prediction.path.push_back(match.Position(body));
    // The path starts at the stone's position before any tick, so it holds at most ticks + 1
    // points, and fewer when the board comes to rest first.
    for (int i = 0; i < ticks && !match.AtRest(); ++i) {
        match.Tick();
        prediction.path.push_back(match.Position(body));
    }
    for (int i = 0; i < 2 * kStonesPerSide; ++i) {
        const bool down = match.IsDown(i < kStonesPerSide ? Side::Red : Side::Blue, i % kStonesPerSide);
        prediction.knocked[static_cast<std::size_t>(i)] = down && !downBefore[static_cast<std::size_t>(i)];
    }
    return prediction;
}
