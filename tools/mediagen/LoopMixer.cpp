#include "tools/mediagen/LoopMixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Seconds a voice keeps sounding after its note ends.
double Tail(Instrument instrument) {
    switch (instrument) {
    case Instrument::Marimba:
        return 0.8;
    case Instrument::Bell:
        return 1.7;
    case Instrument::Pluck:
        return 0.9;
    case Instrument::Pad:
        return 0.8;
    case Instrument::Bass:
        return 0.12;
    case Instrument::Kick:
        return 0.4;
    case Instrument::Hat:
        return 0.12;
    case Instrument::Snare:
        return 0.3;
    case Instrument::Whoosh:
        return 0.05;
    }
    return 0.0;
}

/// Deterministic white noise in [-1, 1].
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

/// One cycle of a waveform sampled at 4096 points (plus a wrap point), read with linear
/// interpolation at a phase given in cycles: far cheaper than calling sin per partial per sample.
class WaveTable {
public:
    explicit WaveTable(double (*shape)(double radians)) {
        for (int i = 0; i <= kSize; ++i) {
            table[i] = static_cast<float>(shape(kTwoPi * i / kSize));
        }
    }
    double operator()(double cycles) const {
        const double x = (cycles - std::floor(cycles)) * kSize;
        const int i = static_cast<int>(x);
        return table[i] + (table[i + 1] - table[i]) * (x - i);
    }

private:
    static constexpr int kSize = 4096;
    float table[kSize + 1];
};

double SineShape(double a) {
    return std::sin(a);
}

/// The pad's soft, slightly hollow tone: four harmonics falling off as 1/k^2.
double PadShape(double a) {
    double s = 0.0;
    for (int k = 1; k <= 4; ++k) {
        s += std::sin(k * a + k) / (k * k);
    }
    return s;
}

const WaveTable kSine(SineShape);
const WaveTable kPadWave(PadShape);

/// A smooth attack ramp from 0 to 1 over `seconds`.
double Attack(double t, double seconds) {
    return t >= seconds ? 1.0 : std::sin(0.5 * 3.141592653589793 * t / seconds);
}

/// Linear fade from 1 to 0 between `from` and `from + seconds`.
double Release(double t, double from, double seconds) {
    return t <= from ? 1.0 : std::max(0.0, 1.0 - (t - from) / seconds);
}

/// Exponential decay rates (per second) of each voice's envelopes, in the order `Voice` uses them.
std::vector<double> DecayRates(Instrument instrument) {
    switch (instrument) {
    case Instrument::Marimba:
        return {4.5, 14.0, 30.0};
    case Instrument::Bell:
        return {2.0, 3.0};
    case Instrument::Pluck:
        return {4.7, 6.9, 9.1, 11.3, 13.5, 15.7};
    case Instrument::Bass:
        return {1.6};
    case Instrument::Kick:
        return {28.0, 8.0};
    case Instrument::Hat:
        return {40.0};
    case Instrument::Snare:
        return {16.0, 22.0};
    case Instrument::Pad:
    case Instrument::Whoosh:
        break;
    }
    return {};
}

/// Renders one voice sample by sample, in order; it carries envelopes, filters and noise along.
class Voice {
public:
    Voice(const Note& note, uint32_t seed, double rate)
        : n(note), noise{seed * 2654435761u + 1u}, dt(1.0 / rate) {
        for (double r : DecayRates(note.instrument)) {
            decay.push_back(1.0);
            step.push_back(std::exp(-r * dt));
        }
    }

    /// The sample at `t` seconds into the note; calls must come at t = 0, dt, 2 dt, ...
    double Sample(double t) {
        const double out = Compute(t);
        for (size_t k = 0; k < decay.size(); ++k) {
            decay[k] *= step[k];
        }
        return out;
    }

private:
    double Compute(double t) {
        const double f = n.frequency;
        const double c = f * t; // cycles of the fundamental
        const std::vector<double>& d = decay;
        switch (n.instrument) {
        case Instrument::Marimba:
            return Attack(t, 0.003) * Release(t, n.length + 0.5, 0.3) *
                   (kSine(c) * d[0] + 0.30 * kSine(3.93 * c) * d[1] + 0.08 * kSine(9.2 * c) * d[2]);
        case Instrument::Bell:
            return Attack(t, 0.002) * Release(t, n.length + 1.3, 0.4) * d[0] *
                   kSine(c + 1.4 / kTwoPi * d[1] * kSine(3.5 * c));
        case Instrument::Pluck: {
            double s = 0.0;
            for (int k = 1; k <= 6; ++k) {
                s += kSine(k * c) * d[k - 1] / k;
            }
            return Attack(t, 0.002) * Release(t, n.length + 0.6, 0.3) * s;
        }
        case Instrument::Pad: {
            const double s = kPadWave(c * 0.996) + kPadWave(c) + kPadWave(c * 1.004 + 0.3);
            const double tremolo = 1.0 + 0.08 * kSine(4.2 * t);
            return Attack(t, 0.35) * Release(t, n.length, 0.8) * tremolo * s / 3.0;
        }
        case Instrument::Bass:
            return Attack(t, 0.006) * Release(t, n.length, 0.12) * d[0] *
                   (kSine(c) + 0.25 * kSine(2 * c) + 0.08 * kSine(3 * c));
        case Instrument::Kick:
            phase += (45.0 + 95.0 * d[0]) * dt;
            return kSine(phase) * d[1] * Attack(t, 0.002);
        case Instrument::Hat: {
            const double white = noise.Next();
            const double high = white - previous;
            previous = white;
            return 0.5 * high * d[0];
        }
        case Instrument::Snare:
            return 0.55 * noise.Next() * d[0] + 0.5 * kSine(185.0 * t) * d[1];
        case Instrument::Whoosh: {
            // Chamberlin state-variable band-pass swept over an octave and a half.
            const double sweep = f * std::pow(3.0, std::min(1.0, t / n.length));
            const double g = 2.0 * std::sin(3.141592653589793 * std::min(sweep * dt, 0.2));
            low += g * band;
            const double high = noise.Next() - low - 0.35 * band;
            band += g * high;
            const double envelope = std::sin(3.141592653589793 * std::min(1.0, t / n.length));
            return 1.6 * band * envelope * envelope;
        }
        }
        return 0.0;
    }

    Note n;
    Noise noise;
    double dt;
    std::vector<double> decay; ///< current value of each envelope of DecayRates
    std::vector<double> step;  ///< per-sample factor of each envelope
    double phase = 0.0;        ///< kick drum oscillator, in cycles
    double previous = 0.0;
    double low = 0.0;
    double band = 0.0;
};

} // namespace

LoopMixer::LoopMixer(int sampleRate_, size_t frames, bool looping_)
    : sampleRate(sampleRate_), looping(looping_), left(frames, 0.0f), right(frames, 0.0f) {}

void LoopMixer::Add(const Note& note, uint32_t seed) {
    const size_t frames = left.size();
    if (frames == 0) {
        return;
    }
    const double angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0) * 3.141592653589793 / 4.0;
    const double gainL = note.gain * std::cos(angle) * 1.41421356;
    const double gainR = note.gain * std::sin(angle) * 1.41421356;
    const auto first = static_cast<long long>(std::llround(note.start * sampleRate));
    const auto count = static_cast<long long>(std::ceil((note.length + Tail(note.instrument)) * sampleRate));
    Voice voice(note, seed, sampleRate);
    for (long long i = 0; i < count; ++i) {
        long long at = first + i;
        if (looping) {
            at %= static_cast<long long>(frames);
            if (at < 0) {
                at += static_cast<long long>(frames);
            }
        } else if (at < 0 || at >= static_cast<long long>(frames)) {
            continue;
        }
        const double s = voice.Sample(static_cast<double>(i) / sampleRate);
        left[at] += static_cast<float>(s * gainL);
        right[at] += static_cast<float>(s * gainR);
    }
}

std::vector<int16_t> LoopMixer::Render(int channels, float peak) const {
    float loudest = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) {
        loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
    }
    const float scale = loudest > 0.0f ? peak * 32767.0f / loudest : 0.0f;
    const auto quantise = [scale](float v) {
        return static_cast<int16_t>(std::clamp(std::lround(v * scale), -32767L, 32767L));
    };
    // A cut-off buffer ends with a 10 ms fade so that its last sample is silence.
    const size_t fade = looping ? 0 : std::min(left.size(), static_cast<size_t>(sampleRate / 100));
    std::vector<int16_t> out;
    out.reserve(left.size() * channels);
    for (size_t i = 0; i < left.size(); ++i) {
        const size_t remaining = left.size() - 1 - i;
        const float gain = remaining < fade ? static_cast<float>(remaining) / fade : 1.0f;
        if (channels == 2) {
            out.push_back(quantise(left[i] * gain));
            out.push_back(quantise(right[i] * gain));
        } else {
            out.push_back(quantise(0.5f * (left[i] + right[i]) * gain));
        }
    }
    return out;
}
