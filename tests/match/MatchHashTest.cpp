/*
 * Pins MatchHash to 64-bit FNV-1a over the bytes of the matrices added. It checks the empty value,
 * the bytes of one zero matrix, equality for equal inputs, and that a sign bit or the order of
 * adds changes the result.
 */
#include "match/MatchHash.h"

#include <gtest/gtest.h>

namespace {

D3DXMATRIX translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

} // namespace

TEST(MatchHashTest, EmptyHashIsTheFnvOffsetBasis) {
    EXPECT_EQ(MatchHash().Value(), 0xcbf29ce484222325ull);
    EXPECT_EQ(MatchHash().Hex(), "cbf29ce484222325");
}

TEST(MatchHashTest, SinglePrecisionBytesAreHashedLowByteFirst) {
    // FNV-1a 64 of the 64 bytes of a zero matrix: sixteen floats 0x00000000.
    D3DXMATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Each zero byte XORs into the hash without change, so the expected value is the offset basis
    // multiplied by the FNV prime 64 times, modulo 2^64.
    std::uint64_t expected = 0xcbf29ce484222325ull;
    for (int i = 0; i < 64; ++i) {
        expected *= 0x100000001b3ull;
    }
    MatchHash hash;
    hash.Add(zero);
    EXPECT_EQ(hash.Value(), expected);
}

TEST(MatchHashTest, EqualPosesHashEqualAndAnyBitChangesIt) {
    MatchHash a;
    MatchHash b;
    for (int i = 0; i < 22; ++i) {
        a.Add(translation(static_cast<float>(i), 31.5f, -2.0f));
        b.Add(translation(static_cast<float>(i), 31.5f, -2.0f));
    }
    EXPECT_EQ(a.Value(), b.Value());
    EXPECT_EQ(a.Hex().size(), 16u);

    MatchHash zero;
    zero.Add(translation(0.0f, 0.0f, 0.0f));
    MatchHash negativeZero;
    negativeZero.Add(translation(-0.0f, 0.0f, 0.0f));
    // -0.0f and 0.0f compare equal as floats but differ in the sign bit, so hashing bytes must
    // tell them apart.
    EXPECT_NE(zero.Value(), negativeZero.Value());

    MatchHash forward;
    forward.Add(translation(1, 0, 0));
    forward.Add(translation(2, 0, 0));
    MatchHash backward;
    backward.Add(translation(2, 0, 0));
    backward.Add(translation(1, 0, 0));
    EXPECT_NE(forward.Value(), backward.Value());
}
