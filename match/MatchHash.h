#pragma once
// A 64-bit fingerprint of match states, for comparing two runs of a match.
#include "platform/math/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <string>

/// FNV-1a (64 bit) over the bit patterns of what is added, in order. Equal values give equal
/// hashes; -0.0 and 0.0, or two NaN payloads, count as different.
class MatchHash {
public:
    /// Adds the sixteen floats of a matrix, row by row, each as its four bytes, low byte first.
    void Add(const D3DXMATRIX& matrix);
    /// Adds a float as its four bytes, low byte first.
    void Add(float value);
    /// Adds an unsigned 32-bit value as its four bytes, low byte first.
    void Add(std::uint32_t value);
    /// The hash of everything added; the FNV-1a offset basis when nothing was.
    std::uint64_t Value() const { return value; }
    /// Value() as 16 lower-case hex digits.
    std::string Hex() const;

private:
    std::uint64_t value = 0xcbf29ce484222325ull;
};
