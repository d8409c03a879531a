/*
 * Synthesises the game's sounds with LoopMixer and wraps them with WavWriter. Each tune runs 16
 * bars over an 8-bar progression played twice: pad, bass, arpeggio and optional drums are added
 * bar by bar, then a melody of eight two-bar phrases walked by a seeded Dice. Button effects are
 * fixed note lists rendered as mono. Every choice comes from fixed seeds, so each run gives the
 * same bytes.
 */
#include "tools/mediagen/SoundGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "tools/mediagen/LoopMixer.h"
#include "tools/mediagen/WavWriter.h"

namespace {

constexpr int kBars = 16;
constexpr int kBeatsPerBar = 4;
constexpr std::array<int, 7> kMajorSteps = {0, 2, 4, 5, 7, 9, 11};

/// How one background tune is arranged.
struct TuneStyle {
    const char* file;
    double bpm;
    int tonic;                      ///< MIDI note of the key's tonic in the lead's octave
    std::array<int, 8> progression; ///< scale degree of each bar's chord; the 8 bars play twice
    Instrument lead;
    Instrument comp;
    bool drums;
    bool walkingBass;
    uint32_t seed;
};

double Frequency(int midi) {
    // Equal temperament with MIDI 69 at 440 Hz; e.g. 72 gives about 523.25 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

/// MIDI note of scale degree `degree` (0 = tonic, 7 = the tonic an octave up, negatives below).
int ScaleNote(int tonic, int degree) {
    // Floor division by 7 sends negative degrees to lower octaves: degree -1 gives octave -1 and
    // step index 6, so tonic - 1; degree 9 gives tonic + 12 + 4.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return tonic + 12 * octave + kMajorSteps[degree - 7 * octave];
}

/// Small deterministic generator for the melodic choices.
struct Dice {
    uint32_t state;
    int Roll(int sides) {
        // Linear congruential step; only the bits from 16 up feed the result, which lies in [0,
        // sides) for positive sides.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(sides));
    }
};

/// Rhythms of a two-bar phrase: start beat and length in beats.
struct Hit {
    double beat;
    double length;
};
// Each rhythm fills exactly eight beats, the two bars of one phrase.
const std::vector<std::vector<Hit>> kRhythms = {
    {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}, {4, 1}, {5, 1}, {6, 2}},
    {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}, {4, 1.5}, {5.5, 0.5}, {6, 1}, {7, 1}},
    {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}, {4, 0.5}, {4.5, 0.5}, {5, 0.5}, {5.5, 0.5}, {6, 2}},
};

/// The chord tone degree nearest to `degree` for a chord built on `root` (root, third, fifth).
int NearestChordTone(int degree, int root) {
    int best = degree;
    int bestDistance = 100;
    // Chord tones are never more than three degrees apart, so this window always holds one and
    // best is always replaced; the strict test makes the lower candidate win a tie, e.g. degree 3
    // on root 0 gives 2, not 4.
    for (int candidate = degree - 3; candidate <= degree + 3; ++candidate) {
        const int relative = ((candidate - root) % 7 + 7) % 7;
        if ((relative == 0 || relative == 2 || relative == 4) &&
            std::abs(candidate - degree) < bestDistance) {
            best = candidate;
            bestDistance = std::abs(candidate - degree);
        }
    }
    return best;
}

/// Melody degrees of one two-bar phrase starting at bar `bar`, as a walk that lands on chord
/// tones on the strong beats and avoids the fourth and seventh elsewhere (a pentatonic colour).
std::vector<int> Phrase(const TuneStyle& style, int bar, const std::vector<Hit>& rhythm, Dice& dice,
                        int& degree, int home) {
    static const std::array<int, 9> kSteps = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
    std::vector<int> degrees;
    for (const Hit& hit : rhythm) {
        const int barOfHit = bar + static_cast<int>(hit.beat) / kBeatsPerBar;
        const int chord = style.progression[barOfHit % 8];
        // degree is shared by reference, so each phrase continues where the previous one ended;
        // the clamp holds it within home - 3 .. home + 6 before any snap or nudge.
        degree = std::clamp(degree + kSteps[dice.Roll(9)], home - 3, home + 6);
        const double inBar = std::fmod(hit.beat, kBeatsPerBar);
        // Beats 0 and 2 of either bar; the rhythms use only multiples of 0.5, so exact comparison
        // holds.
        if (inBar == 0.0 || inBar == 2.0) {
            degree = NearestChordTone(degree, chord);
        } else if (((degree % 7) + 7) % 7 == 3 || ((degree % 7) + 7) % 7 == 6) {
            degree += dice.Roll(2) == 0 ? -1 : 1;
        }
        degrees.push_back(degree);
    }
    return degrees;
}

std::vector<int16_t> RenderTune(const TuneStyle& style) {
    const double beat = 60.0 / style.bpm;
    const auto frames =
        static_cast<size_t>(std::llround(kBars * kBeatsPerBar * beat * SoundGenerator::kSampleRate));
    LoopMixer mixer(SoundGenerator::kSampleRate, frames, true);
    uint32_t seed = style.seed;
    const auto add = [&](double beatAt, int midi, double beats, Instrument instrument, float gain,
                         float pan) {
        // Each note takes the next seed in call order, so adding, removing or reordering calls
        // shifts the seeds of all later notes.
        mixer.Add({beatAt * beat, Frequency(midi), beats * beat, instrument, gain, pan}, ++seed);
    };

    for (int bar = 0; bar < kBars; ++bar) {
        const int chord = style.progression[bar % 8];
        const double at = bar * kBeatsPerBar;
        // Pad: the chord with its seventh, an octave below the lead, held through the bar.
        for (int i = 0; i < 4; ++i) {
            // Degrees chord, +2, +4 and +6 give root, third, fifth and seventh, panned from left
            // to right.
            add(at, ScaleNote(style.tonic - 12, chord + 2 * i), kBeatsPerBar, Instrument::Pad, 0.05f,
                -0.4f + 0.27f * i);
        }
        // Bass: the root two octaves down; a walking pattern or half notes.
        const int bassRoot = ScaleNote(style.tonic - 24, chord) - (chord >= 4 ? 12 : 0);
        if (style.walkingBass) {
            // Offsets in semitones, not degrees: root, fifth, major third, fifth.
            const std::array<int, 4> walk = {0, 7, 4, 7};
            for (int b = 0; b < kBeatsPerBar; ++b) {
                add(at + b, bassRoot + walk[b], 0.8, Instrument::Bass, 0.32f, 0.0f);
            }
        } else {
            add(at, bassRoot, 1.8, Instrument::Bass, 0.38f, 0.0f);
            add(at + 2, bassRoot + 7, 1.8, Instrument::Bass, 0.3f, 0.0f);
        }
        // Comping: a rolling arpeggio of the chord in eighths.
        const std::array<int, 8> arpeggio = {0, 2, 4, 7, 4, 2, 4, 2};
        // The arpeggio offsets are scale degrees (root, third, fifth, octave, then back down), one
        // per eighth.
        for (int e = 0; e < 8; ++e) {
            add(at + 0.5 * e, ScaleNote(style.tonic - 12, chord + arpeggio[e]), 0.45, style.comp,
                e % 2 == 0 ? 0.11f : 0.08f, 0.35f);
        }
        if (style.drums) {
            // Counting beats from zero: kicks on 0 and 2, snares on 1 and 3, hats on every eighth
            // with the on-beats louder.
            add(at, 0, 0.1, Instrument::Kick, 0.55f, 0.0f);
            add(at + 2, 0, 0.1, Instrument::Kick, 0.45f, 0.0f);
            add(at + 1, 0, 0.1, Instrument::Snare, 0.14f, -0.1f);
            add(at + 3, 0, 0.1, Instrument::Snare, 0.16f, -0.1f);
            for (int e = 0; e < 8; ++e) {
                add(at + 0.5 * e, 0, 0.05, Instrument::Hat, e % 2 == 0 ? 0.09f : 0.05f, 0.25f);
            }
        }
    }

    // Melody in eight two-bar phrases: A B A' C | D E A C', motifs coming back as a listener expects.
    Dice dice{style.seed};
    int degree = 4;
    std::array<std::vector<int>, 8> phrases;
    // Phrases 2 and 6 must keep rhythm 0 like phrase 0, since they copy its degrees and the loop
    // below indexes them by that rhythm's hits.
    const std::array<int, 8> rhythmOf = {0, 1, 0, 2, 1, 1, 0, 2};
    for (int p = 0; p < 8; ++p) {
        const std::vector<Hit>& rhythm = kRhythms[rhythmOf[p]];
        if (p == 2 || p == 6) {
            // A copy rolls no dice and leaves degree unchanged; only its last note is retuned, to
            // the chord of bar 2p + 1, which is progression entry 5 for both copies.
            phrases[p] = phrases[0];
            phrases[p].back() = NearestChordTone(phrases[p].back(), style.progression[(2 * p + 1) % 8]);
            continue;
        }
        // home 7 raises the walk's range for phrases 4 and 5 from 1..10 to 4..13.
        phrases[p] = Phrase(style, 2 * p, rhythm, dice, degree, p == 4 || p == 5 ? 7 : 4);
    }
    for (int p = 0; p < 8; ++p) {
        const std::vector<Hit>& rhythm = kRhythms[rhythmOf[p]];
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const double at = 2 * p * kBeatsPerBar + rhythm[i].beat;
            const int midi = ScaleNote(style.tonic, phrases[p][i]);
            add(at, midi, rhythm[i].length * 0.9, style.lead, 0.3f, -0.15f);
            if (style.lead != Instrument::Bell) {
                // Leads other than the bell are doubled an octave up by a quiet bell.
                add(at, midi + 12, rhythm[i].length * 0.9, Instrument::Bell, 0.05f, 0.2f);
            }
        }
    }
    // Two channels, matching the stereo encoding in Generate.
    return mixer.Render(2, 0.7f);
}

std::vector<int16_t> RenderEffect(double seconds, const std::vector<Note>& notes) {
    // The frame count is seconds times the sample rate, truncated.
    LoopMixer mixer(SoundGenerator::kSampleRate, static_cast<size_t>(seconds * SoundGenerator::kSampleRate),
                    false);
    // Starting at 7, the effect notes take seeds 8, 9 and so on.
    uint32_t seed = 7;
    for (const Note& note : notes) {
        mixer.Add(note, ++seed);
    }
    return mixer.Render(1, 0.8f);
}

} // namespace

void SoundGenerator::Generate(std::vector<MediaFile>& out) {
    const std::array<TuneStyle, 3> tunes = {{
        {"sound/bg1.wav",
         84,
         72,
         {0, 5, 3, 4, 0, 5, 1, 4},
         Instrument::Bell,
         Instrument::Pluck,
         false,
         false,
         11},
        {"sound/bg2.wav",
         126,
         67,
         {0, 4, 5, 3, 0, 4, 3, 4},
         Instrument::Marimba,
         Instrument::Pluck,
         true,
         true,
         23},
        {"sound/bg3.wav",
         108,
         74,
         {0, 3, 4, 0, 5, 3, 1, 4},
         Instrument::Marimba,
         Instrument::Marimba,
         true,
         false,
         37},
    }};
    for (const TuneStyle& style : tunes) {
        out.push_back({style.file, WavWriter::Encode(RenderTune(style), 2, kSampleRate)});
    }

    const auto f = Frequency;
    out.push_back({"sound/button_arrow.wav",
                   WavWriter::Encode(RenderEffect(0.7, {{0.0, 700, 0.28, Instrument::Whoosh, 0.9f, 0},
                                                        {0.24, 0, 0.1, Instrument::Kick, 0.7f, 0},
                                                        {0.25, f(81), 0.2, Instrument::Marimba, 0.35f, 0},
                                                        {0.25, f(88), 0.2, Instrument::Marimba, 0.2f, 0}}),
                                     1, kSampleRate)});
    out.push_back({"sound/button_ready.wav",
                   WavWriter::Encode(RenderEffect(1.0, {{0.0, f(88), 0.1, Instrument::Bell, 0.5f, 0},
                                                        {0.12, f(93), 0.3, Instrument::Bell, 0.5f, 0}}),
                                     1, kSampleRate)});
    std::vector<Note> fanfare;
    const std::array<int, 4> arpeggio = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // A rising arpeggio, one note every 0.09 s, each doubled an octave up on a bell.
        fanfare.push_back({0.09 * i, f(arpeggio[i]), 0.2, Instrument::Marimba, 0.4f, 0});
        fanfare.push_back({0.09 * i, f(arpeggio[i] + 12), 0.2, Instrument::Bell, 0.12f, 0});
    }
    for (int midi : {60, 64, 67, 72}) {
        // The held chord starts at 0.36 s, where a fifth arpeggio note would fall, and ends by
        // 1.26 s, inside the 2.2 s buffer.
        fanfare.push_back({0.36, f(midi), 0.9, Instrument::Pad, 0.18f, 0});
    }
    fanfare.push_back({0.36, f(84), 0.6, Instrument::Bell, 0.3f, 0});
    out.push_back({"sound/button_start.wav", WavWriter::Encode(RenderEffect(2.2, fanfare), 1, kSampleRate)});
}
