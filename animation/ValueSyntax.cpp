#include "animation/ValueSyntax.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace ValueSyntax {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Where the blanks that atoi and atof skip end. Inside a tuple token a delimiter ends the token,
/// so only the blanks that are no delimiters are skipped there.
const char* SkipBlanks(const char* p, bool inToken) {
    while (IsSpace(*p) && !(inToken && IsTupleDelimiter(*p))) {
        ++p;
    }
    return p;
}

const char* TokenEnd(const char* p) {
    while (*p != '\0' && !IsTupleDelimiter(*p)) {
        ++p;
    }
    return p;
}

bool EndsToken(char c) {
    return c == '\0' || IsTupleDelimiter(c);
}

// Powers of ten held exactly by a double.
constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// The form an exporter writes, "-12.345678": an optional '-', digits and at most one '.'
/// among them. Every other text is read the general way.
struct PlainNumber {
    std::uint64_t digitValue = 0; ///< the digits as one integer (wraps past 19 digits)
    std::ptrdiff_t digits = 0;    ///< how many digits, both sides of the point
    std::ptrdiff_t decimals = 0;  ///< how many after the point
    bool negative = false;
    bool point = false;
    const char* end = nullptr; ///< the first character after the form

    /// True when the form holds a decimal that one rounded division gives exactly as strtod does
    /// (Clinger's fast path): at most 15 digits, so the digits and the power of ten are both held
    /// exactly by doubles.
    bool IsExactDecimal() const { return digits > 0 && digits <= 15; }
    double Decimal() const {
        const double value = static_cast<double>(digitValue) / PowersOfTen[decimals];
        return negative ? -value : value;
    }
    /// True when the form is an integer of at most nine digits, which any 32-bit integer holds.
    bool IsSmallInteger() const { return !point && digits > 0 && digits <= 9; }
    std::int32_t Integer() const {
        const auto value = static_cast<std::int32_t>(digitValue);
        return negative ? -value : value;
    }
};

PlainNumber ScanPlain(const char* p) {
    PlainNumber number;
    number.negative = *p == '-';
    p += number.negative ? 1 : 0;
    const char* start = p;
    for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
        number.digitValue = number.digitValue * 10 + d;
    }
    number.digits = p - start;
    if (*p == '.') {
        number.point = true;
        const char* fraction = ++p;
        for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
            number.digitValue = number.digitValue * 10 + d;
        }
        number.decimals = p - fraction;
        number.digits += number.decimals;
    }
    number.end = p;
    return number;
}

/// atoi from `p`, for every text; `stop` receives where the reading ended.
std::int32_t ReadGeneralInteger(const char* p, bool inToken, const char*& stop) {
    p = SkipBlanks(p, inToken);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    while (*p == '0') {
        ++p;
    }
    // Up to ten significant digits fit the 64-bit sum; more saturate whatever they say.
    const char* digits = p;
    std::uint64_t value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    stop = p;
    constexpr std::uint64_t saturated = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    if (p - digits > 10 || value > saturated) {
        value = saturated;
    }
    if (negative) {
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    return static_cast<std::int32_t>(std::min(value, saturated - 1));
}

/// strtod of `text` (blanks and sign already taken).
double ReadUnsignedDecimal(std::string_view text) {
    const PlainNumber plain = ScanPlain(text.data());
    if (!plain.negative && plain.IsExactDecimal() && plain.end[0] != 'e' && plain.end[0] != 'E' &&
        plain.end[0] != 'x' && plain.end[0] != 'X') {
        return plain.Decimal();
    }
    double value = 0;
    const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (hex || error == std::errc::result_out_of_range) {
        // Rare forms: let the C library decide, as atof does.
        return std::strtod(std::string(text).c_str(), nullptr);
    }
    return error == std::errc() ? value : 0.0;
}

/// atof from `p`, for every text, as a float; `stop` receives where the reading ended (the end of
/// the token or text).
float ReadGeneralDecimal(const char* p, bool inToken, const char*& stop) {
    p = SkipBlanks(p, inToken);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    stop = inToken ? TokenEnd(p) : p + std::strlen(p);
    if (*p == '+' || *p == '-') {
        return 0.0f;
    }
    const double value = ReadUnsignedDecimal(std::string_view(p, static_cast<size_t>(stop - p)));
    return static_cast<float>(negative ? -value : value);
}

} // namespace

std::int32_t ReadInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const PlainNumber plain = ScanPlain(text);
    if (plain.IsSmallInteger() && *plain.end == '\0') {
        return plain.Integer();
    }
    const char* stop = nullptr;
    return ReadGeneralInteger(text, false, stop);
}

float ReadDecimal(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    const PlainNumber plain = ScanPlain(text);
    if (plain.IsExactDecimal() && *plain.end == '\0') {
        return static_cast<float>(plain.Decimal());
    }
    const char* stop = nullptr;
    return ReadGeneralDecimal(text, false, stop);
}

std::int32_t ReadIntegerToken(const char*& p) {
    const PlainNumber plain = ScanPlain(p);
    if (plain.IsSmallInteger() && EndsToken(*plain.end)) {
        p = plain.end;
        return plain.Integer();
    }
    const char* stop = nullptr;
    const std::int32_t value = ReadGeneralInteger(p, true, stop);
    p = TokenEnd(stop);
    return value;
}

float ReadDecimalToken(const char*& p) {
    const PlainNumber plain = ScanPlain(p);
    if (plain.IsExactDecimal() && EndsToken(*plain.end)) {
        p = plain.end;
        return static_cast<float>(plain.Decimal());
    }
    const char* stop = nullptr;
    const float value = ReadGeneralDecimal(p, true, stop);
    p = TokenEnd(stop);
    return value;
}

} // namespace ValueSyntax
