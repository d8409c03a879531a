#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// The synthesised voices of the generator's sounds.
enum class Instrument {
    Marimba, ///< struck bar: bright attack, quick decay
    Bell,    ///< FM bell with a long ring
    Pluck,   ///< plucked string
    Pad,     ///< soft detuned chord pad: slow attack, held for the note, gentle release
    Bass,    ///< round bass
    Kick,    ///< bass drum
    Hat,     ///< closed hi-hat (noise)
    Snare,   ///< light snare (noise and tone)
    Whoosh,  ///< band-passed noise sweeping up from `frequency` over the note
};

/// One note: when, what pitch, how long, on which voice, how loud and where.
struct Note {
    double start = 0;     ///< seconds from the start of the buffer
    double frequency = 0; ///< hertz (the start frequency of a Whoosh)
    double length = 0;    ///< seconds held; the voice's own ring may last longer
    Instrument instrument = Instrument::Marimba;
    float gain = 1; ///< linear amplitude
    float pan = 0;  ///< -1 left .. +1 right
};

/// A stereo mixing buffer of a fixed number of frames. In a looping buffer a note that rings past
/// the end continues at the start, so the rendered sound repeats without a seam; otherwise it is cut.
class LoopMixer {
public:
    LoopMixer(int sampleRate, size_t frames, bool looping);

    int SampleRate() const { return sampleRate; }
    /// Adds `note` into the buffer. Every note gets its own noise sequence from `seed`.
    void Add(const Note& note, uint32_t seed = 1);
    /// The buffer as 16-bit samples (interleaved left, right when `channels` is 2, else their mean),
    /// scaled so that the loudest sample reaches `peak` of full scale.
    std::vector<int16_t> Render(int channels, float peak) const;

private:
    int sampleRate;
    bool looping;
    std::vector<float> left;
    std::vector<float> right;
};
