#pragma once
#include <string>

/// Appends printf-style formatted text (at most 511 characters per call) to `out`. The
/// generator's number formats ("%.6f") are those of the "C" locale, the process default.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
