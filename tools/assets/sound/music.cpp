#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace quorvex::assets {
namespace {

constexpr double kBeat = 0.5;  // seconds: 120 beats per minute
constexpr int kBars = 16;
constexpr int kBeatsPerBar = 4;

size_t frameAt(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kSampleRate));
}

// Attack and release ramps around an exponential decay; 0 after `length`.
double noteEnvelope(double t, double length, double attack, double decay) {
    if (t >= length) {
        return 0.0;
    }
    const double release = std::min(0.03, length / 4.0);
    double gain = std::exp(-t / decay);
    gain *= std::min(1.0, t / attack);
    gain *= std::min(1.0, (length - t) / release);
    return gain;
}

void addKick(StereoBuffer& out, double start) {
    const double length = 0.35;
    double phase = 0.0;
    const size_t first = frameAt(start);
    for (size_t i = 0; i < frameAt(length); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += 2.0 * kPi * (48.0 + 110.0 * std::exp(-t / 0.03)) / kSampleRate;
        out.add(first + i,
                static_cast<float>(0.9 * noteEnvelope(t, length, 0.002, 0.11) * std::sin(phase)),
                0.0f);
    }
}

void addSnare(StereoBuffer& out, double start, Noise& noise) {
    const double length = 0.25;
    double phase = 0.0;
    const size_t first = frameAt(start);
    for (size_t i = 0; i < frameAt(length); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += 2.0 * kPi * 190.0 / kSampleRate;
        const double body = 0.3 * std::exp(-t / 0.04) * std::sin(phase);
        const double rattle = 0.35 * noise.next() * std::exp(-t / 0.07);
        out.add(first + i,
                static_cast<float>((body + rattle) * noteEnvelope(t, length, 0.001, 10.0)), 0.1f);
    }
}

void addHat(StereoBuffer& out, double start, Noise& noise, double level) {
    const double length = 0.07;
    float previous = 0.0f;
    const size_t first = frameAt(start);
    for (size_t i = 0; i < frameAt(length); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const float white = noise.next();
        const float bright = white - previous;  // first difference: only the highs stay
        previous = white;
        out.add(first + i,
                static_cast<float>(level * bright * noteEnvelope(t, length, 0.0005, 0.015)), 0.35f);
    }
}

// Additive tone: `partials` harmonics with levels falling as 1/k^slope,
// odd harmonics only if `oddOnly`.
void addTone(StereoBuffer& out, double start, double length, double hz, double level, float pan,
             double attack, double decay, int partials, double slope, bool oddOnly) {
    const size_t first = frameAt(start);
    for (size_t i = 0; i < frameAt(length); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (int k = 1; k <= partials; ++k) {
            if (oddOnly && k % 2 == 0) {
                continue;
            }
            if (k * hz > 16000.0) {
                break;
            }
            value += std::sin(2.0 * kPi * k * hz * t) / std::pow(k, slope);
        }
        out.add(first + i,
                static_cast<float>(level * value * noteEnvelope(t, length, attack, decay)), pan);
    }
}

struct Chord {
    int notes[3];  // MIDI note numbers around middle C
    int bassRoot;  // MIDI note number of the bass
};

// Two bars per chord: Am F C G Am F G E, played twice.
constexpr Chord kProgression[8] = {
    {{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 60, 64}, 48}, {{55, 59, 62}, 43},
    {{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 59, 62}, 43}, {{56, 59, 64}, 40},
};

}  // namespace

StereoBuffer makeMusicLoop() {
    const double barLength = kBeat * kBeatsPerBar;
    StereoBuffer out(frameAt(kBars * barLength));
    Noise noise(0x5eed);

    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * barLength;
        const Chord& chord = kProgression[(bar / 2) % 8];
        const bool secondHalf = bar >= kBars / 2;

        // Pad: the chord held over its two bars, slightly detuned left and right.
        if (bar % 2 == 0) {
            for (int note : chord.notes) {
                const double hz = noteHz(note);
                for (float pan : {-0.7f, 0.7f}) {
                    const double detune = pan < 0 ? 0.997 : 1.003;
                    addTone(out, barStart, 2.0 * barLength + 0.5, hz * detune, 0.05, pan, 0.4, 6.0,
                            3, 1.5, false);
                }
            }
        }

        // Drums: kick on 1 and 3, snare on 2 and 4 in the second half, hats on the eighths.
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            const double beatStart = barStart + beat * kBeat;
            if (beat % 2 == 0) {
                addKick(out, beatStart);
            } else if (secondHalf) {
                addSnare(out, beatStart, noise);
            }
            addHat(out, beatStart, noise, 0.06);
            addHat(out, beatStart + kBeat / 2.0, noise, 0.12);
        }

        // Bass: eighth notes on the root, jumping to the octave and the fifth.
        const int bassPattern[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int step = 0; step < 8; ++step) {
            const double hz = noteHz(chord.bassRoot + bassPattern[step]);
            addTone(out, barStart + step * kBeat / 2.0, 0.24, hz, 0.22, 0.0f, 0.004, 0.2, 8, 1.2,
                    false);
        }

        // Arpeggio an octave up: eighths in the first half, sixteenths in the second.
        const int steps = secondHalf ? 16 : 8;
        const int order[4] = {0, 1, 2, 1};
        for (int step = 0; step < steps; ++step) {
            int note = chord.notes[order[step % 4]] + 12;
            if (secondHalf && step % 8 == 6) {
                note += 12;  // a high accent twice a bar
            }
            const float pan = step % 2 == 0 ? -0.4f : 0.4f;
            addTone(out, barStart + step * barLength / steps, 0.3, noteHz(note), 0.09, pan, 0.003,
                    0.1, 5, 2.0, true);
        }
    }
    return out;
}

}  // namespace quorvex::assets
