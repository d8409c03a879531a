#pragma once
// What the computer player's tests start from.
#include "../match/MatchFixture.h"

/// The start board once it has come to rest.
inline MatchSnapshot RestingStart() {
    Match match(MediaShapes());
    TickUntilRest(match);
    return match.Snapshot();
}
