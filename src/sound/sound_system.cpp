// Sound effects and background music on SDL2_mixer.
#include "sound/sound_system.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace quorvex {
namespace {

// Every effect goes to this one mixer channel: a new effect cuts off the last.
constexpr int kEffectChannel = 0;

// A null chunk (file missing) makes the mixer refuse; the game goes on
// without that sound.
void playEffect(Mix_Chunk* chunk) {
    Mix_PlayChannelTimed(kEffectChannel, chunk, 0, -1);
}

// A sound that did not load: one warning with the path and the reason; the
// game goes on without it. Without an audio device nothing loads, and the
// device's own warning says why, so only files that cannot be read are named.
void warnNotLoaded(const std::string& path, bool audioOpen) {
    struct stat status;
    std::string reason;
    if (stat(path.c_str(), &status) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
    } else if (audioOpen) {
        reason = Mix_GetError();
    } else {
        return;
    }
    std::cerr << "Warning: could not load sound " << path << ": " << reason << std::endl;
}

// Only a regular file is opened: a named pipe would keep the game waiting
// for a writer, a device be read without end. Anything else is left to the
// mixer, which names the reason.
bool mayOpen(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// The mixer frees the file stream (free-source flag 1).
Mix_Chunk* loadEffect(const std::string& path, bool audioOpen) {
    SDL_RWops* stream = mayOpen(path) ? SDL_RWFromFile(path.c_str(), "rb") : nullptr;
    Mix_Chunk* chunk = stream != nullptr ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (chunk == nullptr) {
        warnNotLoaded(path, audioOpen);  // this sound is never heard
    }
    return chunk;
}

}  // namespace

SoundSystem::SoundSystem() : SoundSystem("../data/sound/") {}

SoundSystem::SoundSystem(const std::string& soundFolder) {
    // 44.1 kHz, signed 16-bit little-endian, stereo, 4096 sample frames per chunk.
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) < 0) {
        std::cerr << "Warning: Couldn't set 44100 Hz 16-bit audio\n\t\t\t   - Reason: "
                  << SDL_GetError() << "\n";
    } else {
        audioOpen = true;
    }
    leftArmed = true;
    rightArmed = true;
    const std::string musicFile = soundFolder + "bg.ogg";
    music = mayOpen(musicFile) ? Mix_LoadMUS(musicFile.c_str()) : nullptr;
    if (music == nullptr) {
        warnNotLoaded(musicFile, audioOpen);
    }
    bumperSound = loadEffect(soundFolder + "bumper.wav", audioOpen);
    padSound = loadEffect(soundFolder + "pad.wav", audioOpen);
}

SoundSystem::~SoundSystem() {
    if (music != nullptr) {
        // Halting first: freeing music that is still fading out would wait
        // for the fade to end.
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    // Freeing a chunk stops any channel that still plays it.
    Mix_FreeChunk(bumperSound);
    Mix_FreeChunk(padSound);
    if (audioOpen) {
        Mix_CloseAudio();
    }
}

void SoundSystem::armLeftFlipperSound() {
    leftArmed = true;
}

void SoundSystem::armRightFlipperSound() {
    rightArmed = true;
}

// Without an open device nothing is handed to the mixer: SDL2_mixer keeps its
// channel count after a close, and playing on a mixer that was open once
// and then failed to reopen would touch freed channels.
void SoundSystem::playLeftFlipperSound() {
    if (leftArmed && audioOpen) {
        playEffect(padSound);
    }
    leftArmed = false;
}

void SoundSystem::playRightFlipperSound() {
    if (rightArmed && audioOpen) {
        playEffect(padSound);
    }
    rightArmed = false;
}

void SoundSystem::playBumperSound() {
    if (audioOpen) {
        playEffect(bumperSound);
    }
}

void SoundSystem::fadeInMusic(int milliseconds) {
    Mix_FadeInMusic(music, -1, milliseconds);
}

void SoundSystem::fadeOutMusic(int milliseconds) {
    Mix_FadeOutMusic(milliseconds);
}

void SoundSystem::setMusicDown(bool down) {
    if (audioOpen) {
        Mix_VolumeMusic(down ? kDownMusicVolume : MIX_MAX_VOLUME);
    }
}

}  // namespace quorvex
