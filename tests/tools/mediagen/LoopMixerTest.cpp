#include "tools/mediagen/LoopMixer.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(LoopMixerTest, LoopingBufferCarriesARingingNoteAcrossTheSeam) {
    // A bell struck 0.1 s before the end rings on into the start of the buffer.
    LoopMixer mixer(22050, 22050, true);
    mixer.Add({0.9, 440.0, 0.05, Instrument::Bell, 1.0f, 0.0f});
    const std::vector<int16_t> s = mixer.Render(1, 0.8f);
    ASSERT_EQ(s.size(), 22050u);
    int loudAtStart = 0;
    for (int i = 0; i < 2000; ++i) {
        loudAtStart = std::max(loudAtStart, std::abs(s[i]));
    }
    EXPECT_GT(loudAtStart, 3000);
    // The wrap joins like any two neighbouring samples of a 440 Hz tone (at most ~2 pi f / rate of full
    // scale).
    EXPECT_LT(std::abs(s.front() - s.back()), 0.8 * 32767 * 2 * 3.1416 * 440 * 3.93 / 22050 + 100);
}

TEST(LoopMixerTest, CutBufferFadesToSilenceAndIsScaledToThePeak) {
    LoopMixer mixer(22050, 4410, false);
    mixer.Add({0.0, 220.0, 1.0, Instrument::Marimba, 1.0f, -1.0f});
    const std::vector<int16_t> s = mixer.Render(2, 0.5f);
    ASSERT_EQ(s.size(), 2u * 4410);
    EXPECT_EQ(s[s.size() - 2], 0);
    EXPECT_EQ(s[s.size() - 1], 0);
    int peak = 0;
    for (int16_t v : s) {
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_NEAR(peak, 0.5 * 32767, 1.0);
    // Panned hard left: the right channel stays silent.
    for (size_t i = 1; i < s.size(); i += 2) {
        ASSERT_LE(std::abs(s[i]), 1);
    }
}

TEST(LoopMixerTest, SameNotesGiveTheSameSamples) {
    const auto render = [] {
        LoopMixer mixer(22050, 8000, true);
        mixer.Add({0.0, 0.0, 0.1, Instrument::Snare, 1.0f, 0.0f}, 5);
        mixer.Add({0.1, 300.0, 0.1, Instrument::Whoosh, 1.0f, 0.3f}, 6);
        return mixer.Render(2, 0.7f);
    };
    EXPECT_EQ(render(), render());
}

} // namespace
