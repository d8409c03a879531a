/*
 * Writes one prefixed line to standard error for the player.
 */
#include "game/app/ErrorLine.h"

#include <cstdio>

void ReportLine(const std::string& what) {
    std::fprintf(stderr, "olmadra: %s\n", what.c_str());
}
