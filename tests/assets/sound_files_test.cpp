// The sounds in data/sound, measured with sox: the mixer's format, sensible
// loudness without clipping, no clicks, and a background loop without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media_files.h"

namespace quorvex::testing {
namespace {

struct SoundCase {
    const char* file;
    double minSeconds;
    double maxSeconds;
    double minRmsDb;  // whole file, dB below full scale
    double maxRmsDb;
};

const SoundCase kSounds[] = {
    {"bumper.wav", 0.1, 0.3, -30.0, -10.0},
    {"pad.wav", 0.05, 0.3, -30.0, -10.0},
    {"bg.ogg", 20.0, 60.0, -30.0, -12.0},
};

void PrintTo(const SoundCase& sound, std::ostream* out) {
    *out << sound.file;
}

std::string soundPath(const SoundCase& sound) {
    return sourcePath(std::string("data/sound/") + sound.file);
}

// One overall figure from `sox FILE -n stats`, e.g. "Pk lev dB".
double soxStat(const std::string& path, const std::string& label) {
    const CommandResult stats = runCommand("sox " + shellQuote(path) + " -n stats 2>&1");
    EXPECT_EQ(stats.status, 0) << stats.output;
    const size_t at = stats.output.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no '" << label << "' in:\n" << stats.output;
        return 0.0;
    }
    // The first figure after the label is the one for all channels; strtod
    // also reads sox's "-inf" of a silent file.
    return std::strtod(stats.output.c_str() + at + label.size(), nullptr);
}

std::string soxInfo(const std::string& path, const std::string& option) {
    std::string out = runCommand("soxi " + option + " " + shellQuote(path) + " 2>&1").output;
    out.erase(out.find_last_not_of("\n ") + 1);
    return out;
}

double rmsDb(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return 10.0 * std::log10(sum / (end - begin) / (32768.0 * 32768.0) + 1e-30);
}

class SoundFile : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, HasTheMixerFormatAndLength) {
    const SoundCase& sound = GetParam();
    EXPECT_EQ(soxInfo(soundPath(sound), "-r"), "44100");
    EXPECT_EQ(soxInfo(soundPath(sound), "-c"), "2");
    if (std::string(sound.file).find(".wav") != std::string::npos) {
        EXPECT_EQ(soxInfo(soundPath(sound), "-b"), "16");
        EXPECT_EQ(soxInfo(soundPath(sound), "-e"), "Signed Integer PCM");
    }
    const double seconds = std::stod(soxInfo(soundPath(sound), "-D"));
    EXPECT_GE(seconds, sound.minSeconds);
    EXPECT_LE(seconds, sound.maxSeconds);
}

TEST_P(SoundFile, IsLoudEnoughWithoutClipping) {
    const SoundCase& sound = GetParam();
    const double peak = soxStat(soundPath(sound), "Pk lev dB");
    const double rms = soxStat(soundPath(sound), "RMS lev dB");
    EXPECT_LT(peak, -0.5);
    EXPECT_GT(peak, -12.0);
    EXPECT_GE(rms, sound.minRmsDb);
    EXPECT_LE(rms, sound.maxRmsDb);
    const std::vector<int16_t> samples = decodeStereo(soundPath(sound));
    ASSERT_FALSE(samples.empty());
    const auto clipped = std::count_if(samples.begin(), samples.end(),
                                       [](int16_t s) { return s >= 32767 || s <= -32767; });
    EXPECT_EQ(clipped, 0);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFile, ::testing::ValuesIn(kSounds), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

// Effects start and stop at silence (no click); the loop's seam is tested below.
TEST(SoundEffects, StartAndEndWithoutAClick) {
    for (const char* file : {"bumper.wav", "pad.wav"}) {
        SCOPED_TRACE(file);
        const std::vector<int16_t> samples =
            decodeStereo(sourcePath(std::string("data/sound/") + file));
        ASSERT_GE(samples.size(), 4u);
        for (size_t i : {size_t{0}, size_t{1}, samples.size() - 2, samples.size() - 1}) {
            EXPECT_LT(std::abs(samples[i]), 330) << "sample " << i << " (1 % of full scale)";
        }
        // The hit is at the start: the first 50 ms carry most of the energy.
        const size_t head = std::min(samples.size(), size_t{2 * 44100 / 20});
        EXPECT_GT(rmsDb(samples, 0, head), rmsDb(samples, 0, samples.size()));
    }
}

// Played in a loop, the last frame is followed by the first one: that step
// must be no larger than the steps inside the music, and no stretch of the
// loop may fall silent.
TEST(BackgroundMusic, LoopsWithoutClickOrSilence) {
    const std::vector<int16_t> samples = decodeStereo(sourcePath("data/sound/bg.ogg"));
    ASSERT_GT(samples.size(), size_t{2 * 44100 * 20});
    const size_t frames = samples.size() / 2;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        std::vector<int> steps;
        steps.reserve(frames);
        for (size_t f = 1; f < frames; ++f) {
            steps.push_back(std::abs(samples[2 * f + channel] - samples[2 * (f - 1) + channel]));
        }
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const int typicalLargeStep = steps[steps.size() * 99 / 100];
        const int seam = std::abs(samples[channel] - samples[2 * (frames - 1) + channel]);
        EXPECT_LE(seam, typicalLargeStep) << "step from the last frame to the first";
    }
    const size_t window = 2 * 44100 / 2;  // half a second of both channels
    for (size_t begin = 0; begin + window <= samples.size(); begin += window) {
        EXPECT_GT(rmsDb(samples, begin, begin + window), -45.0)
            << "quiet at " << begin / 2 / 44100.0 << " s";
    }
}

}  // namespace
}  // namespace quorvex::testing
