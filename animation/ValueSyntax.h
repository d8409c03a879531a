#pragma once
// Numbers in model file texts, read as the C library's atoi and atof read them, and the tokens of
// a tuple text. Every text is a terminated string; reading never takes anything past its
// terminator as part of it.
#include <cstdint>

namespace ValueSyntax {

/// True for the characters that separate the tokens of a tuple: space, '[', ']', ',' and line
/// feed (not tab, not carriage return).
inline bool IsTupleDelimiter(char c) {
    return c == ' ' || c == '[' || c == ']' || c == ',' || c == '\n';
}

/// Moves `p` past a run of tuple delimiters; true when a token starts there (the text goes on).
inline bool SkipToToken(const char*& p) {
    while (IsTupleDelimiter(*p)) {
        ++p;
    }
    return *p != '\0';
}

/// atoi of `text`, saturated to the 32-bit range instead of overflowing; 0 for null.
std::int32_t ReadInteger(const char* text);
/// atof of `text`, as a 32-bit float; 0 for null.
float ReadDecimal(const char* text);

// The token readers read the tuple token that starts at `p` as if it stood alone and move `p` to
// the end of the token: the next delimiter or the terminator.

/// atoi of the token at `p`.
std::int32_t ReadIntegerToken(const char*& p);
/// atof of the token at `p`, as a 32-bit float.
float ReadDecimalToken(const char*& p);

} // namespace ValueSyntax
