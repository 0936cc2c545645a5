// Small building blocks for the game's synthesised sounds: a stereo buffer
// that can wrap around (for seamless loops), a repeatable noise source, and a
// 16-bit PCM WAV writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::assets {

constexpr int kSampleRate = 44100;  // what the game's mixer opens
constexpr double kPi = 3.14159265358979323846;

struct StereoBuffer {
    explicit StereoBuffer(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // Adds a sample at frame `index`; indices past the end wrap to the start,
    // so a note that rings over the end of a loop continues at its beginning.
    void add(size_t index, float value, float pan);  // pan -1 left .. +1 right
    std::vector<float> left;
    std::vector<float> right;
};

// xorshift noise in [-1, 1): the same sequence on every run and machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    float next();

  private:
    uint32_t state;
};

// Scales the buffer so that its largest sample is `peakDb` dB below full
// scale, then writes it as a 44100 Hz, 16-bit, stereo PCM WAV. Throws
// std::runtime_error if the file cannot be written.
void writeWav(const std::string& path, StereoBuffer buffer, double peakDb);

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(int midiNote);

}  // namespace quorvex::assets
