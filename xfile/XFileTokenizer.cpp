/*
 * Turns an X file body into tokens one at a time, for the text and binary encodings alike. Next
 * dispatches to NextText or NextBinary on the binary flag chosen at construction. Both share pos,
 * a read offset that only moves forward past consumed bytes, and error, which Fail sets along with
 * an Error token. Binary reads go through ReadU16 and ReadU32, which check the remaining length
 * before reading little-endian values. Text numbers are parsed by ParseNumber, and binary token
 * numbers are mapped onto the shared XTokenKind values.
 */
#include "xfile/XFileTokenizer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Token numbers of the binary encoding.
enum : std::uint16_t {
    TOKEN_NAME = 1,
    TOKEN_STRING = 2,
    TOKEN_INTEGER = 3,
    TOKEN_GUID = 5,
    TOKEN_INTEGER_LIST = 6,
    TOKEN_FLOAT_LIST = 7,
    TOKEN_OBRACE = 10,
    TOKEN_CBRACE = 11,
    TOKEN_OPAREN = 12,
    TOKEN_CPAREN = 13,
    TOKEN_OBRACKET = 14,
    TOKEN_CBRACKET = 15,
    TOKEN_OANGLE = 16,
    TOKEN_CANGLE = 17,
    TOKEN_DOT = 18,
    TOKEN_COMMA = 19,
    TOKEN_SEMICOLON = 20,
    TOKEN_TEMPLATE = 31,
    // Every code from TOKEN_WORD to TOKEN_ARRAY inclusive is read as a PrimitiveType keyword.
    TOKEN_WORD = 40,
    TOKEN_ARRAY = 52,
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Characters that end a word in the text encoding. A NUL byte is part of a word, so every word
// holds at least one byte and the tokenizer always advances.
bool IsDelimiter(char c) {
    // std::strchr finds the string's own terminator when c is NUL, which the c != '\0' test rules
    // out.
    return IsSpace(c) || (c != '\0' && std::strchr("{}()[]<>,;\"", c) != nullptr);
}

XToken Simple(XTokenKind kind) {
    XToken token;
    token.kind = kind;
    return token;
}

// Parses a whole word as a number. Old exporters write non-finite values the way the C runtime
// of their time printed them ("1.#QNAN0", "-1.#IND00", "1.#INF00"); those read as NaN or infinity.
bool ParseNumber(const std::string& word, double* value) {
    const char* begin = word.c_str();
    char* end = nullptr;
    // strtod reads the longest numeric prefix. Only a word it consumes whole, or one whose rest is
    // a recognised '#' tag, counts as a number.
    const double parsed = std::strtod(begin, &end);
    if (end == begin)
        return false;
    if (*end == '\0') {
        *value = parsed;
        return true;
    }
    if (*end != '#')
        return false;
    // For "-1.#INF00", strtod reads -1 and stops at '#', so the sign of parsed picks negative
    // infinity. The characters after the tag are not checked.
    const char* tag = end + 1;
    if (std::strncmp(tag, "INF", 3) == 0) {
        *value = parsed < 0 ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (std::strncmp(tag, "QNAN", 4) == 0 || std::strncmp(tag, "SNAN", 4) == 0 ||
        std::strncmp(tag, "IND", 3) == 0) {
        *value = std::nan("");
        return true;
    }
    return false;
}

} // namespace

XFileTokenizer::XFileTokenizer(const std::uint8_t* body_, std::size_t size_, bool binary_, bool doubleFloats_)
    : body(body_), size(size_), binary(binary_), doubleFloats(doubleFloats_) {}

XToken XFileTokenizer::Next() {
    return binary ? NextBinary() : NextText();
}

XToken XFileTokenizer::Fail(const std::string& message) {
    // The offset is reported as the body offset plus 16, the header bytes that come before the
    // body.
    error = message + " at byte " + std::to_string(pos + 16);
    return Simple(XTokenKind::Error);
}

bool XFileTokenizer::ReadU16(std::uint16_t* value) {
    // pos never exceeds size, so size - pos cannot wrap, and the test also covers a body that ends
    // here.
    if (size - pos < 2)
        return false;
    *value = static_cast<std::uint16_t>(body[pos] | (body[pos + 1] << 8));
    pos += 2;
    return true;
}

bool XFileTokenizer::ReadU32(std::uint32_t* value) {
    if (size - pos < 4)
        return false;
    *value = std::uint32_t(body[pos]) | (std::uint32_t(body[pos + 1]) << 8) |
             (std::uint32_t(body[pos + 2]) << 16) | (std::uint32_t(body[pos + 3]) << 24);
    pos += 4;
    return true;
}

XToken XFileTokenizer::NextText() {
    // Whitespace and comments ("#" or "//" to the end of the line).
    for (;;) {
        while (pos < size && IsSpace(static_cast<char>(body[pos])))
            ++pos;
        // Comments are recognised only where a token would start, so the '#' in a word such as
        // "1.#INF00" stays part of that word.
        if (pos < size &&
            (body[pos] == '#' || (body[pos] == '/' && pos + 1 < size && body[pos + 1] == '/'))) {
            while (pos < size && body[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    if (pos >= size)
        return Simple(XTokenKind::End);

    const char c = static_cast<char>(body[pos]);
    switch (c) {
    case '{':
        ++pos;
        return Simple(XTokenKind::OBrace);
    case '}':
        ++pos;
        return Simple(XTokenKind::CBrace);
    case ',':
    case ';':
        ++pos;
        return Simple(XTokenKind::Separator);
    case '(':
    case ')':
    case '[':
    case ']':
    case '>':
        ++pos;
        return Simple(XTokenKind::Punctuation);
    case '<': {
        // "<guid>" is one token; a lone '<' is template punctuation.
        const std::size_t close = pos + 37;
        if (close < size && body[close] == '>') {
            XToken token;
            const std::string_view text(reinterpret_cast<const char*>(body + pos + 1), 36);
            if (ParseXGuid(text, &token.guid)) {
                token.kind = XTokenKind::Guid;
                pos = close + 1;
                return token;
            }
        }
        ++pos;
        return Simple(XTokenKind::Punctuation);
    }
    case '"': {
        const std::size_t start = ++pos;
        while (pos < size && body[pos] != '"')
            ++pos;
        if (pos >= size) {
            // Moving back to the opening quote makes the reported offset point at it rather than
            // at the end of the body.
            pos = start - 1;
            return Fail("string without closing quote");
        }
        XToken token;
        token.kind = XTokenKind::String;
        token.text.assign(reinterpret_cast<const char*>(body + start), pos - start);
        ++pos;
        return token;
    }
    default:
        break;
    }

    const std::size_t start = pos;
    while (pos < size && !IsDelimiter(static_cast<char>(body[pos])))
        ++pos;
    XToken token;
    token.text.assign(reinterpret_cast<const char*>(body + start), pos - start);
    // Only a word that starts with a digit, sign or dot is tried as a number, so "-x" or "1abc"
    // becomes a Name. A numeric word keeps no text.
    const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    if (numeric && ParseNumber(token.text, &token.number)) {
        token.kind = XTokenKind::Number;
        token.text.clear();
    } else if (token.text == "template") {
        token.kind = XTokenKind::Template;
    } else {
        token.kind = XTokenKind::Name;
    }
    return token;
}

XToken XFileTokenizer::NextBinary() {
    if (pos >= size)
        return Simple(XTokenKind::End);
    const std::size_t start = pos;
    std::uint16_t code = 0;
    if (!ReadU16(&code))
        return Fail("token cut off");
    XToken token;
    std::uint32_t count = 0;
    switch (code) {
    case TOKEN_NAME:
    case TOKEN_STRING:
        // ReadU32 has already moved pos past the length, so count is checked against the bytes
        // that follow it. On failure pos returns to the token's start for the message.
        if (!ReadU32(&count) || count > size - pos) {
            pos = start;
            return Fail(code == TOKEN_NAME ? "name runs past the end of the file"
                                           : "string runs past the end of the file");
        }
        token.kind = code == TOKEN_NAME ? XTokenKind::Name : XTokenKind::String;
        token.text.assign(reinterpret_cast<const char*>(body + pos), count);
        pos += count;
        // Strings end with a separator token, written by some exporters as a word and by others
        // as a double word; both forms are accepted.
        if (code == TOKEN_STRING && size - pos >= 2) {
            const std::uint16_t next = static_cast<std::uint16_t>(body[pos] | (body[pos + 1] << 8));
            if (next == TOKEN_COMMA || next == TOKEN_SEMICOLON) {
                pos += 2;
                if (size - pos >= 2 && body[pos] == 0 && body[pos + 1] == 0)
                    pos += 2;
            }
        }
        return token;
    case TOKEN_INTEGER:
        if (!ReadU32(&count)) {
            pos = start;
            return Fail("integer cut off");
        }
        token.kind = XTokenKind::Number;
        // The 32-bit value is taken as unsigned, so 0xFFFFFFFF reads as 4294967295.
        token.number = count;
        return token;
    case TOKEN_GUID: {
        // All sixteen bytes are checked here, so the reads below cannot fail and their results are
        // not tested.
        if (size - pos < 16) {
            pos = start;
            return Fail("GUID cut off");
        }
        std::uint32_t d1 = 0;
        std::uint16_t d2 = 0, d3 = 0;
        ReadU32(&d1);
        ReadU16(&d2);
        ReadU16(&d3);
        token.kind = XTokenKind::Guid;
        token.guid.data1 = d1;
        token.guid.data2 = d2;
        token.guid.data3 = d3;
        std::memcpy(token.guid.data4, body + pos, 8);
        pos += 8;
        return token;
    }
    case TOKEN_INTEGER_LIST:
    case TOKEN_FLOAT_LIST: {
        const std::size_t width = code == TOKEN_INTEGER_LIST ? 4 : (doubleFloats ? 8 : 4);
        // Dividing the remaining bytes by width avoids overflowing count * width. With 10 bytes
        // left and width 4, at most 2 values are allowed.
        if (!ReadU32(&count) || count > (size - pos) / width) {
            pos = start;
            return Fail(code == TOKEN_INTEGER_LIST ? "integer list runs past the end of the file"
                                                   : "float list runs past the end of the file");
        }
        token.kind = XTokenKind::NumberList;
        token.values.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* p = body + pos + std::size_t(i) * width;
            if (code == TOKEN_INTEGER_LIST) {
                token.values[i] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                  (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
            } else if (width == 8) {
                double d;
                std::memcpy(&d, p, 8);
                token.values[i] = d;
            } else {
                float f;
                std::memcpy(&f, p, 4);
                token.values[i] = f;
            }
        }
        // pos moves only after every value is converted, skipping count values of width bytes
        // each.
        pos += std::size_t(count) * width;
        return token;
    }
    case TOKEN_OBRACE:
        return Simple(XTokenKind::OBrace);
    case TOKEN_CBRACE:
        return Simple(XTokenKind::CBrace);
    case TOKEN_COMMA:
    case TOKEN_SEMICOLON:
        return Simple(XTokenKind::Separator);
    case TOKEN_OPAREN:
    case TOKEN_CPAREN:
    case TOKEN_OBRACKET:
    case TOKEN_CBRACKET:
    case TOKEN_OANGLE:
    case TOKEN_CANGLE:
    case TOKEN_DOT:
        return Simple(XTokenKind::Punctuation);
    case TOKEN_TEMPLATE:
        return Simple(XTokenKind::Template);
    default:
        if (code >= TOKEN_WORD && code <= TOKEN_ARRAY)
            return Simple(XTokenKind::PrimitiveType);
        // pos goes back to the code word so the message gives the offset where the unknown token
        // starts.
        pos = start;
        return Fail("unknown binary token " + std::to_string(code));
    }
}
