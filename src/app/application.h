// The one top-level object: builds every subsystem in a fixed order, opens
// the window, runs the main loop and tears everything down.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <stdexcept>
#include <string>

#include "app/card_strip.h"
#include "app/desk_state.h"
#include "app/game_files.h"
#include "app/game_rules.h"
#include "app/game_time.h"
#include "app/options.h"
#include "app/score_board.h"
#include "pose/camera_model.h"
#include "sources/lens_pictures.h"

namespace quorvex {

class ImageSource;
class VirtualDesk;
class MarkerTracker;
class MarkerButtons;
class Scene;
class Table;
class SoundSystem;
class PhysicsWorld;

// A start-up step after construction failed (no video information, no
// window); reported on the standard error.
class StartupFailure : public std::runtime_error {
  public:
    explicit StartupFailure(const std::string& text) : std::runtime_error(text) {}
};

// The application for `options`. When the camera cannot be opened, the
// message offers a second button, "Play on the virtual desk": taken, the
// application is built on the virtual desk instead (and `options` says so);
// else null, after the message. Throws what the constructor throws for any
// other failure.
class Application;
std::unique_ptr<Application> buildApplication(Options& options);

// Window size at start-up, in pixels.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// The narrowest picture the HUD holds (the banner's texts and the card
// strip), pixels: the window is kept wide and high enough that the camera's
// picture, fitted inside it, is at least this wide.
constexpr int kMinPictureWidthPx = 240;

class Application {
  public:
    // Finds marker.cfg and the media (game_files.h), then builds the image
    // source, the tracker (reading the marker list), the buttons, the physics
    // world, the table and the sound system, in that order (the scene comes
    // with the window's GL context, in initScene); the scene, the sound and
    // the window's caption follow the rules' mode. Throws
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
    // Builds the scene in the window's GL context, for the window's size, and
    // loads its pictures; needs the window. Until then getScene() is null.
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
        double physics = 0.0;   // flipper input, the step and the table placement
        double drawing = 0.0;   // drawFrame, swap included
    };
    const PassTimings& lastPassTimings() const { return timings; }

    // The clock that drives game time and the game clock: seconds on a
    // monotonic clock (the steady clock unless a test gives its own).
    void setClock(std::function<double()> seconds);
    // Physics steps of game time taken since the program started.
    long getStepsTaken() const { return stepsTaken; }
    // Bumper hits since the program started, in the menu too (the score
    // counts a game's own).
    int getBumperHits() const { return bumperHits; }

    // For the program's tests.
    Scene* getScene() const { return scene.get(); }
    Table* getTable() const { return table.get(); }
    const GameRules& getRules() const { return rules; }
    // The desk as this pass's tracking left it.
    const DeskState& getDeskState() const { return desk; }
    const ScoreBoard& getScoreBoard() const { return *scores; }
    SDL_Window* getWindow() const { return window; }

    MarkerTracker* getTracker() const { return tracker.get(); }
    PhysicsWorld* getPhysics() const { return physics.get(); }
    SoundSystem* getSound() const { return sound.get(); }
    VirtualDesk* getVirtualDesk() const { return virtualDesk; }
    // The image source; its current frame is the one drawn last in a game.
    ImageSource* getSource() const { return source.get(); }

  private:
    // Drains SDL's queue; false once the player asked to quit. A key or a
    // window event makes the menu due for drawing.
    bool handleEvents();
    void handleKeyUp(SDL_Keycode key);
    // F11 or Alt+Enter: fullscreen on the desktop's size, or back to a window.
    void toggleFullscreen();
    // Draws the frame of this pass: always in a game, in the menu only when
    // due; then, in the menu, waits for an event until the next redraw.
    void drawPass(const cv::Mat& frame);
    // Buttons, flipper input, the lost ball, `steps` physics steps and the
    // table's placement from this pass's desk, for a pass whose frame shows
    // the table marker.
    void playPass(int steps);
    // Before each step of a game: a covered button card's force on its
    // flipper, a visible one's rest angle.
    void pushFlippers();
    // After each physics step: the ball's bumper hits ring and are counted.
    void takeBallContacts();
    // Once per game pass: the covered cards' trace and the flipper sounds.
    void traceFlipperCards();
    // The physics steps this pass owes (one per pass with stepPerPass).
    int stepsForPass();
    // Starts a game from the menu, ends the one going on.
    void toggleMode();
    // What starting or ending a game does beyond the rules and the scene:
    // game time from this pass and the ball back at rest (a start), the
    // music, the window's caption.
    void followMode(Mode mode);
    void putBallBack();
    void setCaption(const char* caption);

    Options options;
    GameFiles files;
    // Created first and destroyed last; the others keep plain pointers.
    std::unique_ptr<ImageSource> source;
    std::unique_ptr<MarkerTracker> tracker;
    PictureStraightener straightener;    // the shown picture through the lens
    CameraModel shownCamera;             // the camera whose pictures the scene shows
    VirtualDesk* virtualDesk = nullptr;  // the source, when it is the virtual desk

    std::unique_ptr<MarkerButtons> buttons;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Table> table;
    std::unique_ptr<ScoreBoard> scores;
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    std::uint32_t videoFlags = 0;
    GameRules rules;
    // Built once a pass right after tracking; play and drawing take it.
    DeskState desk;
    TableCardWatch tableWatch;  // for the hint when the table card is out of view
    // The window's size before F11 made it fullscreen (the start-up size for
    // a game that started fullscreen).
    int windowedWidth = kWindowWidth;
    int windowedHeight = kWindowHeight;
    bool leftArrowHeld = false;
    bool rightArrowHeld = false;
    PassTimings timings;

    std::function<double()> clock;
    GameTime gameTime;
    double passStartSeconds = 0.0;  // the clock when this pass began
    long stepsTaken = 0;
    int bumperHits = 0;
    bool gameStartedThisPass = false;  // a game started in this pass's events
    // Nothing in the menu moves: it is drawn again when something on it
    // changed (a key, the window's size or exposure, the mode) and else at
    // most kMenuRedrawsPerSecond times a second; between, the loop sleeps
    // until an event comes (not with --unpaced).
    static constexpr double kMenuRedrawsPerSecond = 10.0;
    bool menuRedrawDue = true;
    double lastMenuDrawSeconds = 0.0;
};

}  // namespace quorvex
