// The sound system on SDL's dummy and disk audio drivers, with WAV files made
// by the test itself.
#include "sound/sound_system.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"
#include "wav_writer.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::Tone;

// Lengths differ so that the chunk on channel 0 tells which sound it is.
constexpr Tone kBumperTone{0.6, 880.0, 0.5};
constexpr Tone kPadTone{0.3, 220.0, 0.25};
constexpr Tone kMusicTone{0.2, 440.0, 0.3};

constexpr std::uint32_t chunkBytes(const Tone& t) {
    return static_cast<std::uint32_t>(t.seconds * 44100.0) * 4;  // 16-bit stereo frames
}

enum class Heard { Nothing, Pad, Bumper };

std::ostream& operator<<(std::ostream& os, Heard h) {
    switch (h) {
        case Heard::Nothing:
            return os << "nothing";
        case Heard::Pad:
            return os << "pad";
        case Heard::Bumper:
            return os << "bumper";
    }
    return os;
}

// What channel 0 is playing right now. Channel 0 keeps its last chunk after
// it stops, so only a playing channel counts.
Heard heardOnChannel0() {
    if (Mix_Playing(0) == 0) {
        return Heard::Nothing;
    }
    const Mix_Chunk* chunk = Mix_GetChunk(0);
    if (chunk != nullptr && chunk->alen == chunkBytes(kBumperTone)) {
        return Heard::Bumper;
    }
    if (chunk != nullptr && chunk->alen == chunkBytes(kPadTone)) {
        return Heard::Pad;
    }
    ADD_FAILURE() << "unknown chunk on channel 0";
    return Heard::Nothing;
}

// A folder laid out like the game's data: <root>/data/sound/{bg.ogg,
// bumper.wav, pad.wav}.
class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = folder.path();
        soundFolder = root / "data" / "sound";
        fs::create_directories(soundFolder);
        testing::writeWav((soundFolder / "bumper.wav").string(), testing::stereoTone(kBumperTone));
        testing::writeWav((soundFolder / "pad.wav").string(), testing::stereoTone(kPadTone));
        // The music is Ogg Vorbis, as in the game: encoded with oggenc.
        const fs::path musicWav = root / "music.wav";
        testing::writeWav(musicWav.string(), testing::stereoTone(kMusicTone));
        const std::string encode =
            "oggenc -Q -o '" + (soundFolder / "bg.ogg").string() + "' '" + musicWav.string() + "'";
        ASSERT_EQ(std::system(encode.c_str()), 0) << "needs oggenc (vorbis-tools)";
    }

    void TearDown() override { SDL_Quit(); }

    // Chooses SDL's audio driver; SDL reads it when the audio starts.
    static void useDriver(const char* driver) {
        ASSERT_EQ(setenv("SDL_AUDIODRIVER", driver, 1), 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }

    std::string folderArg() const { return soundFolder.string() + "/"; }

    testing::TempFolder folder;
    fs::path root;
    fs::path soundFolder;
};

// ---------------------------------------------------------------- opening

TEST_F(SoundTest, OpensStereo16BitAt44100AndClosesWhatItOpened) {
    useDriver("dummy");
    {
        SoundSystem sound(folderArg());
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
        EXPECT_EQ(frequency, 44100);
        EXPECT_EQ(format, AUDIO_S16LSB);
        EXPECT_EQ(channels, 2);
        EXPECT_TRUE(sound.isLeftArmed());
        EXPECT_TRUE(sound.isRightArmed());
    }
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer is closed again";

    // A mixer opened by someone else (in the same format) stays open.
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    { SoundSystem sound(folderArg()); }
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
    Mix_CloseAudio();
}

TEST_F(SoundTest, DefaultConstructorReadsTheGameFolderRelativeToTheWorkingDirectory) {
    useDriver("dummy");
    // The game runs in data/, so "../data/sound/" is the folder above.
    const fs::path before = fs::current_path();
    fs::current_path(root / "data");
    {
        SoundSystem sound;
        sound.playLeftFlipperSound();
        EXPECT_EQ(heardOnChannel0(), Heard::Pad);
        sound.playBumperSound();
        EXPECT_EQ(heardOnChannel0(), Heard::Bumper);
    }
    fs::current_path(before);
}

TEST_F(SoundTest, TheGamesOwnSoundsLoadAndPlayFromItsWorkingDirectory) {
    useDriver("dummy");
    const fs::path before = fs::current_path();
    fs::current_path(fs::path(QUORVEX_SOURCE_DIR) / "data");
    {
        SoundSystem sound;
        sound.playLeftFlipperSound();
        EXPECT_EQ(Mix_Playing(0), 1) << "pad.wav";
        const Mix_Chunk* pad = Mix_GetChunk(0);
        sound.playBumperSound();
        EXPECT_EQ(Mix_Playing(0), 1) << "bumper.wav";
        EXPECT_NE(Mix_GetChunk(0), pad) << "two different sounds";
        sound.fadeInMusic(1000);
        EXPECT_EQ(Mix_PlayingMusic(), 1) << "bg.ogg";
    }
    fs::current_path(before);
}

// ---------------------------------------------------------------- effects

struct Step {
    const char* what;
    std::function<void(SoundSystem&)> act;
    Heard heard;  // on channel 0 right after the step
};

// Runs the steps in order, each from a silent channel 0.
void runSteps(SoundSystem& sound, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Mix_HaltChannel(-1);
        steps[i].act(sound);
        EXPECT_EQ(heardOnChannel0(), steps[i].heard) << "step " << i << ": " << steps[i].what;
        EXPECT_LE(Mix_Playing(-1), 1) << "step " << i << ": effects share one channel";
    }
}

TEST_F(SoundTest, FlipperSoundPlaysOncePerArming) {
    useDriver("dummy");
    SoundSystem sound(folderArg());
    auto left = [](SoundSystem& s) { s.playLeftFlipperSound(); };
    auto right = [](SoundSystem& s) { s.playRightFlipperSound(); };
    auto armLeft = [](SoundSystem& s) { s.armLeftFlipperSound(); };
    auto armRight = [](SoundSystem& s) { s.armRightFlipperSound(); };
    runSteps(sound, {
                        {"left stroke, armed from the start", left, Heard::Pad},
                        {"left held: no second sound", left, Heard::Nothing},
                        {"still held", left, Heard::Nothing},
                        {"right is armed on its own", right, Heard::Pad},
                        {"right held", right, Heard::Nothing},
                        {"left re-armed", armLeft, Heard::Nothing},
                        {"arming twice is still one stroke", armLeft, Heard::Nothing},
                        {"next left stroke", left, Heard::Pad},
                        {"left held again", left, Heard::Nothing},
                        {"right still unarmed", right, Heard::Nothing},
                        {"right re-armed", armRight, Heard::Nothing},
                        {"next right stroke", right, Heard::Pad},
                    });
    EXPECT_FALSE(sound.isLeftArmed());
    EXPECT_FALSE(sound.isRightArmed());
}

TEST_F(SoundTest, ALaterEffectCutsTheEarlierOne) {
    useDriver("dummy");
    SoundSystem sound(folderArg());
    // Without halting in between: the later effect replaces the earlier one.
    Mix_HaltChannel(-1);
    sound.playLeftFlipperSound();
    EXPECT_EQ(heardOnChannel0(), Heard::Pad);
    sound.playBumperSound();
    EXPECT_EQ(heardOnChannel0(), Heard::Bumper);
    EXPECT_EQ(Mix_Playing(-1), 1);
    sound.armRightFlipperSound();
    sound.playRightFlipperSound();
    EXPECT_EQ(heardOnChannel0(), Heard::Pad);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SoundTest, MusicFadesInLoopingAndFadesOut) {
    useDriver("dummy");
    SoundSystem sound(folderArg());
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "no music before a game";
    sound.fadeInMusic(50);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    // The loop is 0.2 s long; well after a few lengths it still plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the music loops";
    EXPECT_EQ(Mix_FadingMusic(), MIX_NO_FADING);
    sound.fadeOutMusic(1000);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
    // Torn down while still fading out.
}

// Missing or damaged files: each gets one warning with its path and reason,
// and the game goes on without that sound.
TEST_F(SoundTest, MissingFilesLeaveTheGameSilentWithOneWarningEach) {
    useDriver("dummy");
    const std::string empty = (root / "nothing_here").string() + "/";
    ::testing::internal::CaptureStderr();
    {
        SoundSystem sound(empty);
        sound.playLeftFlipperSound();
        EXPECT_EQ(heardOnChannel0(), Heard::Nothing);
        sound.playBumperSound();
        EXPECT_EQ(heardOnChannel0(), Heard::Nothing);
        sound.fadeInMusic(1000);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        sound.fadeOutMusic(1000);
    }
    const std::string reason = ": No such file or directory\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Warning: could not load sound " + empty + "bg.ogg" + reason +
                  "Warning: could not load sound " + empty + "bumper.wav" + reason +
                  "Warning: could not load sound " + empty + "pad.wav" + reason);
}

TEST_F(SoundTest, DamagedFilesAreNamedWithTheMixersReason) {
    useDriver("dummy");
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"music cut to its first bytes", "bg.ogg",
         [](const fs::path& p) { fs::resize_file(p, 20); }},
        {"effect that is text", "bumper.wav",
         [](const fs::path& p) { std::ofstream(p) << "not a sound\n"; }},
        {"effect that is a folder", "pad.wav",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         }},
        // Refused before they are opened: opening a named pipe would wait for
        // a writer, here for ever.
        {"effect that is a named pipe", "pad.wav",
         [](const fs::path& p) {
             fs::remove(p);
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         }},
        {"music that is a named pipe", "bg.ogg",
         [](const fs::path& p) {
             fs::remove(p);
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh, intact folder
        c.damage(soundFolder / c.file);
        ::testing::internal::CaptureStderr();
        {
            SoundSystem sound(folderArg());
            sound.fadeInMusic(1000);
            sound.playBumperSound();
            sound.playLeftFlipperSound();
        }
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        const std::string head = "Warning: could not load sound " + folderArg() + c.file + ": ";
        EXPECT_EQ(warnings.compare(0, head.size(), head), 0) << warnings;
        EXPECT_GT(warnings.size(), head.size() + 1) << "a reason follows the path";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        fs::remove_all(root);
    }
}

// ---------------------------------------------------------------- no device

TEST_F(SoundTest, WithoutAnAudioDeviceWarnsOnceAndRunsSilently) {
    // No SDL_Init here: the mixer starts SDL's audio itself, as in the game
    // where the audio driver cannot open.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "nosuchdriver", 1), 0);
    ::testing::internal::CaptureStderr();
    {
        SoundSystem sound(folderArg());
        sound.playLeftFlipperSound();
        sound.armLeftFlipperSound();
        sound.playLeftFlipperSound();
        sound.playRightFlipperSound();
        sound.playBumperSound();
        sound.fadeInMusic(1000);
        sound.fadeOutMusic(1000);
        // The mixer is not open, so nothing can be playing. (Asking the mixer
        // about its channels is unsafe in this state; see the sound system.)
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string head = "Warning: Couldn't set 44100 Hz 16-bit audio\n\t\t\t   - Reason: ";
    ASSERT_EQ(err.compare(0, head.size(), head), 0) << err;
    const std::string reason = err.substr(head.size());
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(reason.back(), '\n');
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << "one warning, nothing else";
    EXPECT_GT(reason.size(), 1u) << "the reason from SDL is given";
}

// ---------------------------------------------------------------- disk output

// What reaches the audio output, through SDL's disk driver, which writes the
// mixed stream (signed 16-bit stereo here) into a file.
struct DiskCase {
    const char* name;
    std::function<void(SoundSystem&)> act;
    double expectedPeak;  // of full scale; 0 for silence
};

std::ostream& operator<<(std::ostream& os, const DiskCase& c) {
    return os << c.name;
}

class DiskOutputTest : public SoundTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskOutputTest, WritesTheSoundToTheOutput) {
    const fs::path output = root / "output.raw";
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", output.c_str(), 1), 0);
    useDriver("disk");
    {
        SoundSystem sound(folderArg());
        GetParam().act(sound);
        // Let the effect play out (it lasts at most 0.6 s), and keep the
        // output running for at least 0.9 s in all.
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(5);
        while ((Mix_Playing(-1) != 0 ||
                std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // the driver closes its file

    std::ifstream file(output, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // At 4 bytes per frame, half a second of output at least.
    ASSERT_GE(bytes.size(), 44100u * 4 / 2) << "the driver wrote the whole time";
    int peak = 0;
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
        loud += std::abs(static_cast<int>(sample)) > 1000 ? 1 : 0;
    }
    const double expected = GetParam().expectedPeak * 32767.0;
    EXPECT_NEAR(peak, expected, 0.03 * 32767.0);
    if (GetParam().expectedPeak > 0) {
        // Most of a sine's samples are above 1000 of 32767.
        EXPECT_GT(loud, chunkBytes(kPadTone) / 2 / 2) << "sound, not a click";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Output, DiskOutputTest,
    ::testing::Values(DiskCase{"bumper_hit", [](SoundSystem& s) { s.playBumperSound(); },
                               kBumperTone.amplitude},
                      DiskCase{"flipper_stroke", [](SoundSystem& s) { s.playRightFlipperSound(); },
                               kPadTone.amplitude}),

    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvex
