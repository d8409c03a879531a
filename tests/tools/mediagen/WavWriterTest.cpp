/*
 * Checks that WavWriter::Encode writes a 44-byte RIFF header for 16-bit PCM, followed by the
 * samples as little-endian 16-bit values.
 */
#include "tools/mediagen/WavWriter.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        // Little-endian: byte i supplies bits 8i..8i+7.
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    }
    return v;
}

TEST(WavWriterTest, HeaderDescribesSixteenBitPcmAndTheSamplesFollow) {
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32767, 5};
    const std::vector<uint8_t> wav = WavWriter::Encode(samples, 2, 22050);
    ASSERT_EQ(wav.size(), 44u + samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le(wav, 20, 2), 1u);         // PCM
    EXPECT_EQ(Le(wav, 22, 2), 2u);         // channels
    EXPECT_EQ(Le(wav, 24, 4), 22050u);     // frames per second
    EXPECT_EQ(Le(wav, 28, 4), 22050u * 4); // bytes per second
    EXPECT_EQ(Le(wav, 32, 2), 4u);         // bytes per frame
    EXPECT_EQ(Le(wav, 34, 2), 16u);        // bits per sample
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le(wav, 40, 4), samples.size() * 2);
    // Negative samples are stored in two's complement. Reading them back through int16_t restores
    // -1000 and -32767.
    EXPECT_EQ(static_cast<int16_t>(Le(wav, 44 + 2 * 2, 2)), -1000);
    EXPECT_EQ(static_cast<int16_t>(Le(wav, 44 + 4 * 2, 2)), -32767);
}

} // namespace
