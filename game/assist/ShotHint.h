#pragma once
// A suggested shot for the player to play (key H): the computer's hard player searches the shot of
// the side to play from the resting board on a worker thread, and the suggestion is shown as the
// preview shows a shot: the path the stone would take and the stones it would bring down. The
// game keeps running while it searches; a suggestion holds only for the board it was made on.
#include "ai/ShotPlan.h"
#include "match/ShotPrediction.h"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

class ShotHint {
public:
    /// Ticks the suggestion's path follows the stone at most (as the preview's).
    static constexpr int kTicks = 240;

    struct Suggestion {
        ShotPlan plan;             ///< the stone, the eye to aim from and the charging ticks
        float gauge = 0;           ///< the gauge at the release
        int knocks = 0;            ///< the other side's stones it brings down once the board rests
        ShotPrediction prediction; ///< the path from the release and the stones knocked down
    };

    ShotHint() = default;
    /// Waits for a search still running.
    ~ShotHint();
    ShotHint(const ShotHint&) = delete;
    ShotHint& operator=(const ShotHint&) = delete;

    /// Searches a shot for the side to play of snapshot: a board at rest with no winner and a
    /// standing stone of that side. Forgets any earlier suggestion.
    void Start(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot);
    /// True from Start until the search's suggestion is taken by Latest.
    bool Searching() const { return search.valid(); }
    /// The suggestion once its search has finished; empty before that. Never waits.
    const std::optional<Suggestion>& Latest();
    /// The snapshot hash the search started from (0 when none).
    std::uint64_t BoardHash() const { return boardHash; }

private:
    std::future<Suggestion> search;
    std::optional<Suggestion> latest;
    std::uint64_t boardHash = 0;
};
