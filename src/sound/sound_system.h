// Sound effects and background music on SDL2_mixer. All effects share mixer
// channel 0, so a new effect cuts off the one still playing.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace quorvex {

class SoundSystem {
  public:
    // Opens the audio device (a warning on failure, then silent) and loads
    // "../data/sound/bg.ogg", "bumper.wav" and "pad.wav"; a file that does not
    // load gets one warning with its path and the reason, and stays silent.
    SoundSystem();
    // The same with the three files taken from soundFolder (ending in '/'),
    // for tests and tools that run from elsewhere.
    explicit SoundSystem(const std::string& soundFolder);
    ~SoundSystem();  // frees the sounds and closes the mixer it opened
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    void armLeftFlipperSound();
    void armRightFlipperSound();
    void playLeftFlipperSound();   // plays once per arming
    void playRightFlipperSound();  // plays once per arming
    void playBumperSound();        // the ball hit a bumper
    void fadeInMusic(int milliseconds);
    void fadeOutMusic(int milliseconds);
    // A paused game's music plays on at kDownMusicVolume; false: full volume.
    void setMusicDown(bool down);
    static constexpr int kDownMusicVolume = MIX_MAX_VOLUME / 5;

    bool isLeftArmed() const { return leftArmed; }
    bool isRightArmed() const { return rightArmed; }

  private:
    Mix_Music* music = nullptr;
    Mix_Chunk* bumperSound = nullptr;
    Mix_Chunk* padSound = nullptr;
    bool leftArmed = true;
    bool rightArmed = true;
    bool audioOpen = false;
};

}  // namespace quorvex
