#pragma once
// A 64-bit fingerprint of the bodies' poses, for comparing two runs of a match.
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <string>

/// FNV-1a (64 bit) over the bit patterns of world matrices, in the order they are added. Equal
/// poses give equal hashes; -0.0 and 0.0, or two NaN payloads, count as different.
class MatchHash {
public:
    /// Adds the sixteen floats of a matrix, row by row, each as its four bytes, low byte first.
    void Add(const D3DXMATRIX& matrix);
    /// The hash of everything added; the FNV-1a offset basis when nothing was.
    std::uint64_t Value() const { return value; }
    /// Value() as 16 lower-case hex digits.
    std::string Hex() const;

private:
    std::uint64_t value = 0xcbf29ce484222325ull;
};
