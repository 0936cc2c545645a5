// Writes short PCM WAV files (signed 16-bit, little-endian) for sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex::testing {

struct Tone {
    double seconds;
    double frequency;  // Hz
    double amplitude;  // of full scale, 0..1
};

// A sine tone as interleaved stereo frames at 44100 Hz.
inline std::vector<std::int16_t> stereoTone(const Tone& tone) {
    constexpr double kRate = 44100.0;
    constexpr double kPi = 3.14159265358979323846;
    const auto frames = static_cast<std::size_t>(tone.seconds * kRate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = tone.amplitude * std::sin(2.0 * kPi * tone.frequency * i / kRate);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
        samples.push_back(s);
        samples.push_back(s);
    }
    return samples;
}

inline void writeWav(const std::string& path, const std::vector<std::int16_t>& stereoSamples) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    auto put = [&file](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            file.put(static_cast<char>(value >> (8 * i)));
        }
    };
    const auto dataBytes = static_cast<std::uint32_t>(stereoSamples.size() * 2);
    file.write("RIFF", 4);
    put(36 + dataBytes, 4);
    file.write("WAVEfmt ", 8);
    put(16, 4);         // fmt chunk size
    put(1, 2);          // PCM
    put(2, 2);          // channels
    put(44100, 4);      // frames per second
    put(44100 * 4, 4);  // bytes per second
    put(4, 2);          // bytes per frame
    put(16, 2);         // bits per sample
    file.write("data", 4);
    put(dataBytes, 4);
    for (const std::int16_t s : stereoSamples) {
        put(static_cast<std::uint16_t>(s), 2);
    }
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace quorvex::testing
