#pragma once
// Splits the body of an X file (everything after the 16-byte header, decompressed) into tokens.
// Text and binary bodies give the same token kinds, so one grammar reads both. Every read is
// bounds-checked against the body; a malformed body yields an Error token and a message.
#include "xfile/XGuid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Kinds of tokens; the binary encoding's token numbers map onto them.
enum class XTokenKind {
    End,
    Error,
    Name,
    String,
    Number,     ///< One number (text integer or float, binary single integer).
    NumberList, ///< A run of numbers (binary integer or float list).
    Guid,
    OBrace,
    CBrace,
    Separator,     ///< Comma or semicolon.
    Template,      ///< The "template" keyword.
    Punctuation,   ///< Parentheses, brackets, angle brackets, dot: only inside template bodies.
    PrimitiveType, ///< WORD, DWORD, FLOAT, ... keywords of the binary encoding.
};

struct XToken {
    XTokenKind kind = XTokenKind::End;
    std::string text;           ///< Name or String contents.
    double number = 0;          ///< Number value.
    std::vector<double> values; ///< NumberList values.
    XGuid guid;                 ///< Guid value.
};

class XFileTokenizer {
public:
    /// Reads body[0, size) as text or binary; doubleFloats: binary float lists hold 64-bit values.
    /// The body must outlive the tokenizer.
    XFileTokenizer(const std::uint8_t* body, std::size_t size, bool binary, bool doubleFloats);

    /// The next token; End at the end of the body, Error (and error()) on malformed input.
    XToken Next();
    /// Byte offset into the body of the next unread character.
    std::size_t Offset() const { return pos; }
    /// What went wrong, with its byte offset, after an Error token.
    const std::string& Error() const { return error; }

private:
    XToken NextText();
    XToken NextBinary();
    XToken Fail(const std::string& message);
    bool ReadU16(std::uint16_t* value);
    bool ReadU32(std::uint32_t* value);

    const std::uint8_t* body;
    std::size_t size;
    std::size_t pos = 0;
    bool binary;
    bool doubleFloats;
    std::string error;
};
