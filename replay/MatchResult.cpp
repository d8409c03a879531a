/*
 * Formats a MatchResult as the single result line a run prints.
 */
#include "replay/MatchResult.h"

#include <cstdio>

namespace {

const char* sideName(MatchResult::Side side) {
    switch (side) {
    case MatchResult::Side::Red:
        return "RED";
    case MatchResult::Side::Blue:
        return "BLUE";
    default:
        return "none";
    }
}

} // namespace

std::string MatchResult::Line() const {
    // The longest line, with 10-digit frames and 11-character counts, is 94 characters, so 128
    // bytes always hold it.
    char text[128];
    std::snprintf(text, sizeof text, "frames %u winner %s red_down %d blue_down %d hash %016llx",
                  static_cast<unsigned>(frames), sideName(winner), redDown, blueDown,
                  static_cast<unsigned long long>(hash));
    return text;
}
