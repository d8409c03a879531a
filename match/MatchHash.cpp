/*
 * FNV-1a hashing of match state: every value is broken into bytes, and each byte is XORed into the
 * running value, which is then multiplied by the FNV prime.
 */
#include "match/MatchHash.h"

#include <bit>
#include <cstdio>

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

} // namespace

void MatchHash::Add(std::uint32_t bits) {
    for (int shift = 0; shift < 32; shift += 8) {
        value ^= (bits >> shift) & 0xFFu;
        value *= kFnvPrime;
    }
}

void MatchHash::Add(float number) {
    Add(std::bit_cast<std::uint32_t>(number));
}

void MatchHash::Add(const D3DXMATRIX& matrix) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            Add(matrix.m[row][column]);
}

std::string MatchHash::Hex() const {
    char text[17];
    // Sixteen hex digits plus the terminator fill the 17 bytes.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}
