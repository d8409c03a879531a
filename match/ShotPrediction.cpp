#include "match/ShotPrediction.h"

ShotPrediction ShotPrediction::Make(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                                    const Shot& shot, int ticks) {
    ShotPrediction prediction;
    prediction.snapshotHash = snapshot.Hash();
    prediction.shot = shot;
    Match match(std::move(shapes), snapshot);
    std::array<bool, 2 * kStonesPerSide> downBefore{};
    for (int i = 0; i < 2 * kStonesPerSide; ++i)
        downBefore[static_cast<std::size_t>(i)] =
            match.IsDown(i < kStonesPerSide ? Side::Red : Side::Blue, i % kStonesPerSide);
    if (!match.Fire(shot))
        return prediction;
    const int body = StoneBody(shot.side, shot.stone);
    prediction.path.push_back(match.Position(body));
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
