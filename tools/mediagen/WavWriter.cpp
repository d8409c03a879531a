/*
 * Builds a 44-byte PCM WAV header followed by the 16-bit samples, every field little-endian.
 */
#include "tools/mediagen/WavWriter.h"

#include <string_view>

namespace {

void PutTag(std::vector<uint8_t>& out, std::string_view tag) {
    for (char c : tag) {
        out.push_back(static_cast<uint8_t>(c));
    }
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

} // namespace

std::vector<uint8_t> WavWriter::Encode(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    // samples holds interleaved frames, so its size counts every channel.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, channels, 2);
    PutLe(out, sampleRate, 4);
    // Byte rate and block align follow from two bytes per sample per channel.
    PutLe(out, sampleRate * channels * 2, 4);
    PutLe(out, channels * 2, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples) {
        // The unsigned cast keeps the two's complement bits.
        PutLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}
