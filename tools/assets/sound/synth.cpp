/*
 * Sounds are mixed by adding samples into a stereo buffer and end as a 16-bit WAV file. Samples
 * may take any size while they are mixed, because writeWav finds the peak at the end and scales
 * everything by it.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace quorvex::assets {

void StereoBuffer::add(size_t index, float value, float pan) {
    const size_t i = index % frames();
    // Constant-power pan.
    const double angle = (pan + 1.0) * kPi / 4.0;
    // The squared gains sum to 1, so loudness holds across the pan: pan 0 gives about 0.707 on
    // both sides.
    left[i] += static_cast<float>(value * std::cos(angle));
    right[i] += static_cast<float>(value * std::sin(angle));
}

float Noise::next() {
    // Zero would stay zero under these shifts, which is why the constructor replaces a zero seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

double noteHz(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

namespace {

void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

}  // namespace

void writeWav(const std::string& path, StereoBuffer buffer, double peakDb) {
    float peak = 0.0f;
    for (size_t i = 0; i < buffer.frames(); ++i) {
        peak = std::max({peak, std::fabs(buffer.left[i]), std::fabs(buffer.right[i])});
    }
    // The gain below divides by the peak.
    if (peak <= 0.0f) {
        throw std::runtime_error(path + ": the sound is silent");
    }
    // peakDb counts with its sign: -6 puts the largest sample near 16422.
    const double gain = std::pow(10.0, peakDb / 20.0) * 32767.0 / peak;

    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = static_cast<uint32_t>(buffer.frames() * 4);
    out.write("RIFF", 4);
    // 36 is the rest of the header after this field: 4 for WAVE, 24 for the format chunk, 8 for
    // the data chunk's head.
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);               // format chunk size
    putLe(out, 1, 2);                // PCM
    putLe(out, 2, 2);                // channels
    putLe(out, kSampleRate, 4);      // frames per second
    putLe(out, kSampleRate * 4, 4);  // bytes per second
    putLe(out, 4, 2);                // bytes per frame
    putLe(out, 16, 2);               // bits per sample
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (size_t i = 0; i < buffer.frames(); ++i) {
        for (float sample : {buffer.left[i], buffer.right[i]}) {
            const long value = std::lround(sample * gain);
            putLe(out,
                  static_cast<uint16_t>(static_cast<int16_t>(std::clamp(value, -32767L, 32767L))),
                  2);
        }
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace quorvex::assets
