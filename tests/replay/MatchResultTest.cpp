/*
 * Checks MatchResult::Line, the one-line match summary: frames in decimal, winner as
 * none/RED/BLUE, stones down per side, and the hash as 16 zero-padded lowercase hex digits.
 */
#include "replay/MatchResult.h"

#include <gtest/gtest.h>

TEST(MatchResultTest, LineNamesFramesWinnerStonesDownAndHash) {
    // Cases span the all-zero result and the maxima: 4294967295 frames and an all-ones hash.
    const struct {
        MatchResult result;
        const char* line;
    } cases[] = {
        {{0, MatchResult::Side::None, 0, 0, 0},
         "frames 0 winner none red_down 0 blue_down 0 hash 0000000000000000"},
        {{1800, MatchResult::Side::Red, 2, 5, 0x0123456789abcdefull},
         "frames 1800 winner RED red_down 2 blue_down 5 hash 0123456789abcdef"},
        {{4294967295u, MatchResult::Side::Blue, 5, 4, ~0ull},
         "frames 4294967295 winner BLUE red_down 5 blue_down 4 hash ffffffffffffffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.Line(), c.line);
    }
}
