#pragma once
// Numbers in model file texts, read as the C library's atoi and atof read them, and the tokens of
// a tuple text. A text is a view; nothing past its end is read.
#include <cstdint>
#include <string_view>

namespace ValueSyntax {

/// True for the characters that separate the tokens of a tuple: space, '[', ']', ',' and line
/// feed (not tab, not carriage return).
inline bool IsTupleDelimiter(char c) {
    return c == ' ' || c == '[' || c == ']' || c == ',' || c == '\n';
}

/// Moves `p` past a run of tuple delimiters before `end`; true when a token starts there.
inline bool SkipToToken(const char*& p, const char* end) {
    while (p < end && IsTupleDelimiter(*p)) {
        ++p;
    }
    return p < end;
}

/// atoi of `text`, saturated to the 32-bit range instead of overflowing.
std::int32_t ReadInteger(std::string_view text);
/// atof of `text`, as a 32-bit float.
float ReadDecimal(std::string_view text);

// The token readers read the tuple token that starts at `p`, before `end`, as if it stood alone,
// and move `p` to the end of the token: the next delimiter, or `end`.

/// atoi of the token at `p`.
std::int32_t ReadIntegerToken(const char*& p, const char* end);
/// atof of the token at `p`, as a 32-bit float.
float ReadDecimalToken(const char*& p, const char* end);
/// atof of the token at `p`, as atof gives it (for values that are scaled before being stored).
double ReadDoubleToken(const char*& p, const char* end);

} // namespace ValueSyntax
