// The one top-level object: builds every subsystem in a fixed order, opens
// the window, runs the main loop and tears everything down.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game_files.h"
#include "app/game_rules.h"
#include "app/options.h"

namespace quorvex {

class ImageSource;
class VirtualDesk;
class MarkerTracker;
class MarkerButtons;
class Scene;
class SoundSystem;
class PhysicsWorld;

// A start-up step after construction failed (no video information, no
// window); reported on the standard error.
class StartupFailure : public std::runtime_error {
  public:
    explicit StartupFailure(const std::string& text) : std::runtime_error(text) {}
};

// Window size at start-up, in pixels.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

class Application {
  public:
    // Finds marker.cfg and the media (game_files.h), then builds the image
    // source, the tracker (reading the marker list), the buttons, the physics
    // world, the scene and the sound system, in that order. Throws
    // std::runtime_error with the message to show when the files are not
    // found, or the camera or the marker configuration fails.
    explicit Application(const Options& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Fullscreen question (unless answered by an option), window flags and
    // GL attributes. Throws StartupFailure.
    void configureVideo();
    // Opens the window and its GL context. Throws StartupFailure.
    void createWindow(const char* title, int width, int height);
    // GL state and the table; needs the window.
    void initScene();
    // The main loop; returns when the player quits.
    void run();
    // One pass of the loop; returns false once the player asked to quit.
    bool runPass();

    // Seconds each stage of the last pass took (for the frame-time benchmark).
    struct PassTimings {
        double events = 0.0;    // draining the event queue
        double grabbing = 0.0;  // the source's grab (its pacing wait included)
        double tracking = 0.0;  // processFrame
        double physics = 0.0;   // flipper input, the step and the scene update
        double drawing = 0.0;   // drawFrame, swap included
    };
    const PassTimings& lastPassTimings() const { return timings; }

    // For the program's tests.
    Scene* getScene() const { return scene.get(); }
    const GameRules& getRules() const { return rules; }
    SDL_Window* getWindow() const { return window; }

    MarkerTracker* getTracker() const { return tracker.get(); }
    PhysicsWorld* getPhysics() const { return physics.get(); }
    SoundSystem* getSound() const { return sound.get(); }
    VirtualDesk* getVirtualDesk() const { return virtualDesk; }
    // The image source; its current frame is the one drawn last in a game.
    ImageSource* getSource() const { return source.get(); }

  private:
    // Drains SDL's queue; false once the player asked to quit.
    bool handleEvents();
    void handleKeyUp(SDL_Keycode key);
    // Buttons, flipper input, the lost ball, the physics step and the scene
    // update, for a pass whose frame shows the table marker.
    void playStep();
    void toggleMode();
    void putBallBack();
    void setCaption(const char* caption);

    Options options;
    GameFiles files;
    // Created first and destroyed last; the others keep plain pointers.
    std::unique_ptr<ImageSource> source;
    std::unique_ptr<MarkerTracker> tracker;
    VirtualDesk* virtualDesk = nullptr;  // the source, when it is the virtual desk

    std::unique_ptr<MarkerButtons> buttons;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<PhysicsWorld> physics;
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    std::uint32_t videoFlags = 0;
    GameRules rules;
    bool leftArrowHeld = false;
    bool rightArrowHeld = false;
    PassTimings timings;
};

}  // namespace quorvex
