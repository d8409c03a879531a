#pragma once
// The game's one way to tell the player what went wrong on standard error: a line
// "olmadra: <what>", the what naming the file or peer concerned and the reason.
#include <string>

/// Writes "olmadra: what" and a line end to standard error.
void ReportLine(const std::string& what);
