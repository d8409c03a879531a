#pragma once
// The work of the olmadra-modelinfo command, kept apart from main() so tests can run it.
#include <cstdio>

/// Parses the model file at `path` as the model viewer does and writes the viewer's per-object
/// summary to `out`, one line each; on failure writes the parser's messages to `err`. Uses its
/// own logger for the parse (g_pLog is restored afterwards). Returns 0 on success, 1 on failure.
int RunModelInfo(const char* path, std::FILE* out, std::FILE* err);
