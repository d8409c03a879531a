#pragma once
// The board's shapes, loaded once per test process from the generated media, and helpers that
// play a match on them by shots.
#include "match/Match.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// The generated media's shapes; fails the test (and returns null) when they cannot be loaded.
inline std::shared_ptr<const BodyShapes> MediaShapes() {
    static std::string error;
    static const std::shared_ptr<const BodyShapes> shapes = BodyShapes::Load(OLMADRA_MEDIA_DIR, &error);
    EXPECT_NE(shapes, nullptr) << error;
    return shapes;
}

/// Ticks until the board is at rest, at most limit ticks; the ticks it took.
inline int TickUntilRest(Match& match, int limit = 2000) {
    int ticks = 0;
    while (!match.AtRest() && ticks < limit) {
        match.Tick();
        ++ticks;
    }
    return ticks;
}

/// The eye of the following camera: straight above the board centre.
constexpr NxVec3 kFollowEye{0, 100, 0};
