#pragma once
#include <cstdint>
#include <vector>

/// Encodes 16-bit PCM RIFF/WAVE files.
class WavWriter {
public:
    /// The WAVE file of `samples` (interleaved when `channels` is 2) at `sampleRate` frames per second.
    static std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, int sampleRate);
};
