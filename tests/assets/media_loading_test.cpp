// The media through the libraries the game loads them with: SDL's BMP loader
// must hand over the pictures as 24-bit rows, top row first, in the blue,
// green, red byte order the texture upload expects; SDL_mixer must take the
// effects and the music in the format it opens the device with.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "media_files.h"

namespace quorvex::testing {
namespace {

const char* const kPictures[] = {"gui_bg2.bmp", "windows.bmp",  "panel.bmp",   "bumper.bmp",
                                 "ball.bmp",    "goodluck.bmp", "gameover.bmp"};

uint32_t le32(const std::string& bytes, size_t offset) {
    return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8 |
           static_cast<uint8_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

TEST(MediaLoading, SdlDeliversPicturesAsBgrRowsTopFirst) {
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const std::string path = sourcePath(std::string("data/images/") + name);
        SDL_Surface* surface = SDL_LoadBMP(path.c_str());
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        EXPECT_EQ(surface->format->BytesPerPixel, 3);
        EXPECT_EQ(surface->w & (surface->w - 1), 0);
        // The file stores the bottom row first; its last stored row is the
        // picture's top row and must be the surface's first row.
        const std::string file = readFile(path);
        const uint32_t offset = le32(file, 10);
        const size_t rowBytes = (static_cast<size_t>(surface->w) * 3 + 3) & ~size_t{3};
        const size_t topRow = offset + rowBytes * (surface->h - 1);
        ASSERT_GE(file.size(), topRow + surface->w * 3);
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        int differing = 0;
        for (int i = 0; i < surface->w * 3; ++i) {
            differing += pixels[i] != static_cast<uint8_t>(file[topRow + i]);
        }
        EXPECT_EQ(differing, 0) << "bytes of the top row that differ";
        SDL_FreeSurface(surface);
    }
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

TEST_F(MixerTest, EffectsLoadUnconverted) {
    for (const char* name : {"bumper.wav", "pad.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = sourcePath(std::string("data/sound/") + name);
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // Same rate, format and channels as the device: the samples are the
        // file's data chunk, byte for byte as long.
        EXPECT_EQ(chunk->alen, readFile(path).size() - 44);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(MixerTest, MusicLoadsWithItsFullLength) {
    const std::string path = sourcePath("data/sound/bg.ogg");
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
    EXPECT_NEAR(Mix_MusicDuration(music), 32.0, 0.01);
    Mix_FreeMusic(music);
}

}  // namespace
}  // namespace quorvex::testing
