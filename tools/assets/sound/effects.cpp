#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace quorvex::assets {
namespace {

// Linear fade-in over the first `attack` seconds and fade-out over the last
// `release` seconds, so the effect starts and ends at silence without a click.
float edgeEnvelope(double t, double length, double attack, double release) {
    double gain = 1.0;
    if (t < attack) {
        gain = t / attack;
    }
    if (t > length - release) {
        gain = std::min(gain, (length - t) / release);
    }
    return static_cast<float>(std::max(gain, 0.0));
}

}  // namespace

StereoBuffer makeBumperHit() {
    const double length = 0.22;
    StereoBuffer out(static_cast<size_t>(length * kSampleRate));
    Noise noise(0xb0b0);
    // Inharmonic partials of a struck metal ring: frequency, level, decay time.
    const double partials[][3] = {
        {1568.0, 1.0, 0.070}, {2349.0, 0.55, 0.050}, {3520.0, 0.35, 0.032}, {5274.0, 0.18, 0.018}};
    double phases[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double bend = 1.0 + 0.05 * std::exp(-t / 0.008);  // pitch drops just after the hit
        double value = 0.0;
        for (int k = 0; k < 4; ++k) {
            phases[k] += 2.0 * kPi * partials[k][0] * bend / kSampleRate;
            value += partials[k][1] * std::exp(-t / partials[k][2]) * std::sin(phases[k]);
        }
        value += 0.6 * noise.next() * std::exp(-t / 0.003);  // the strike
        const float sample = static_cast<float>(value) * edgeEnvelope(t, length, 0.001, 0.02);
        out.add(i, sample, 0.0f);
    }
    return out;
}

StereoBuffer makeFlipperClack() {
    const double length = 0.12;
    StereoBuffer out(static_cast<size_t>(length * kSampleRate));
    Noise noise(0xf11b);
    double thumpPhase = 0.0;
    double tonePhase = 0.0;
    double lowpass = 0.0;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Knock of the paddle: a falling low tone.
        const double thumpHz = 90.0 + 80.0 * std::exp(-t / 0.015);
        thumpPhase += 2.0 * kPi * thumpHz / kSampleRate;
        double value = 1.0 * std::exp(-t / 0.030) * std::sin(thumpPhase);
        // Plastic click: dull noise plus a short woody resonance.
        lowpass += 0.25 * (noise.next() - lowpass);
        value += 1.2 * lowpass * std::exp(-t / 0.010);
        tonePhase += 2.0 * kPi * 820.0 / kSampleRate;
        value += 0.35 * std::exp(-t / 0.014) * std::sin(tonePhase);
        const float sample = static_cast<float>(value) * edgeEnvelope(t, length, 0.0007, 0.015);
        out.add(i, sample, 0.0f);
    }
    return out;
}

}  // namespace quorvex::assets
