#pragma once
#include <vector>

#include "tools/mediagen/MediaFile.h"

/// The game's WAV files under "sound": three seamless background loops ("bg1.wav" .. "bg3.wav",
/// 16-bit stereo) and three short button sounds (16-bit mono), all at `kSampleRate`.
class SoundGenerator {
public:
    static constexpr int kSampleRate = 22050;

    /// Appends the six sound files to `out`.
    static void Generate(std::vector<MediaFile>& out);
};
