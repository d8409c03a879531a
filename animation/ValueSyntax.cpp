#include "animation/ValueSyntax.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>

namespace ValueSyntax {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Where the blanks that atoi and atof skip end. Inside a tuple token a delimiter ends the token,
/// so only the blanks that are no delimiters are skipped there.
const char* SkipBlanks(const char* p, const char* end, bool inToken) {
    while (p < end && IsSpace(*p) && !(inToken && IsTupleDelimiter(*p))) {
        ++p;
    }
    return p;
}

const char* TokenEnd(const char* p, const char* end) {
    while (p < end && !IsTupleDelimiter(*p)) {
        ++p;
    }
    return p;
}

/// The value of the digit `c`, or 10 and above for any other character.
unsigned DigitValue(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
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
    const char* stop = nullptr; ///< the first character after the form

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

/// Scans the plain form at `p`; inlined, since every number of a model file passes here.
[[gnu::always_inline]] inline PlainNumber ScanPlain(const char* p, const char* end) {
    PlainNumber number;
    number.negative = p < end && *p == '-';
    p += number.negative ? 1 : 0;
    const char* start = p;
    for (unsigned d; p < end && (d = DigitValue(*p)) < 10; ++p) {
        number.digitValue = number.digitValue * 10 + d;
    }
    number.digits = p - start;
    if (p < end && *p == '.') {
        number.point = true;
        const char* fraction = ++p;
        for (unsigned d; p < end && (d = DigitValue(*p)) < 10; ++p) {
            number.digitValue = number.digitValue * 10 + d;
        }
        number.decimals = p - fraction;
        number.digits += number.decimals;
    }
    number.stop = p;
    return number;
}

/// True when `p`, the end of a plain form, also ends the token.
bool EndsToken(const char* p, const char* end) {
    return p == end || IsTupleDelimiter(*p);
}

/// atoi of [p, end), for every text; `stop` receives where the reading ended.
std::int32_t ReadGeneralInteger(const char* p, const char* end, bool inToken, const char*& stop) {
    p = SkipBlanks(p, end, inToken);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    while (p < end && *p == '0') {
        ++p;
    }
    // Up to ten significant digits fit the 64-bit sum; more saturate whatever they say.
    const char* digits = p;
    std::uint64_t value = 0;
    for (unsigned d; p < end && (d = DigitValue(*p)) < 10; ++p) {
        value = value * 10 + d;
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
    const char* end = text.data() + text.size();
    const PlainNumber plain = ScanPlain(text.data(), end);
    const bool exponentOrHex = plain.stop < end && (*plain.stop == 'e' || *plain.stop == 'E' ||
                                                    *plain.stop == 'x' || *plain.stop == 'X');
    if (!plain.negative && plain.IsExactDecimal() && !exponentOrHex) {
        return plain.Decimal();
    }
    double value = 0;
    const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (hex || error == std::errc::result_out_of_range) {
        // Rare forms: let the C library decide, as atof does.
        return std::strtod(std::string(text).c_str(), nullptr);
    }
    return error == std::errc() ? value : 0.0;
}

/// atof of [p, end), for every text; `stop` receives where the reading ended (the end of the
/// token or text).
double ReadGeneralDecimal(const char* p, const char* end, bool inToken, const char*& stop) {
    p = SkipBlanks(p, end, inToken);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    stop = inToken ? TokenEnd(p, end) : end;
    if (p < end && (*p == '+' || *p == '-')) {
        return 0.0;
    }
    const double value = ReadUnsignedDecimal(std::string_view(p, static_cast<size_t>(stop - p)));
    return negative ? -value : value;
}

/// atof of the token at `p`; moves `p` to the end of the token.
[[gnu::always_inline]] inline double ReadTokenAsDouble(const char*& p, const char* end) {
    const PlainNumber plain = ScanPlain(p, end);
    if (plain.IsExactDecimal() && EndsToken(plain.stop, end)) {
        p = plain.stop;
        return plain.Decimal();
    }
    const char* stop = nullptr;
    const double value = ReadGeneralDecimal(p, end, true, stop);
    p = TokenEnd(stop, end);
    return value;
}

} // namespace

std::int32_t ReadInteger(std::string_view text) {
    const char* end = text.data() + text.size();
    const PlainNumber plain = ScanPlain(text.data(), end);
    if (plain.IsSmallInteger() && plain.stop == end) {
        return plain.Integer();
    }
    const char* stop = nullptr;
    return ReadGeneralInteger(text.data(), end, false, stop);
}

float ReadDecimal(std::string_view text) {
    const char* end = text.data() + text.size();
    const PlainNumber plain = ScanPlain(text.data(), end);
    if (plain.IsExactDecimal() && plain.stop == end) {
        return static_cast<float>(plain.Decimal());
    }
    const char* stop = nullptr;
    return static_cast<float>(ReadGeneralDecimal(text.data(), end, false, stop));
}

std::int32_t ReadIntegerToken(const char*& p, const char* end) {
    const PlainNumber plain = ScanPlain(p, end);
    if (plain.IsSmallInteger() && EndsToken(plain.stop, end)) {
        p = plain.stop;
        return plain.Integer();
    }
    const char* stop = nullptr;
    const std::int32_t value = ReadGeneralInteger(p, end, true, stop);
    p = TokenEnd(stop, end);
    return value;
}

float ReadDecimalToken(const char*& p, const char* end) {
    return static_cast<float>(ReadTokenAsDouble(p, end));
}

double ReadDoubleToken(const char*& p, const char* end) {
    return ReadTokenAsDouble(p, end);
}

} // namespace ValueSyntax
