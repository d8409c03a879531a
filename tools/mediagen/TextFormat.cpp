/*
 * Formats into a 512-byte stack buffer and appends the result, cut to 511 characters.
 */
#include "tools/mediagen/TextFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void AppendFormat(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative result, an encoding error, appends nothing.
    out.append(buffer, n < 0 ? 0 : std::min<size_t>(n, sizeof buffer - 1));
}
