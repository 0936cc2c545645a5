#include "app/application.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <utility>

#include "app/game_files.h"
#include "app/marker_buttons.h"
#include "app/message_box.h"
#include "app/scene.h"
#include "app/source_factory.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "physics/physics_world.h"
#include "physics/table.h"
#include "pose/camera_file.h"
#include "sound/sound_system.h"
#include "sources/image_source.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

constexpr int kGlDepthBits = 16;
// The camera failure's second button, as the menu entry's second action says.
constexpr const char* kPlayOnTheVirtualDesk = "Play on the virtual desk";

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Application::Application(const Options& startOptions)
    : options(startOptions), clock(steadySeconds), gameTime(startOptions.speed) {
    videoFlags = 0;
    window = nullptr;
    // Where marker.cfg and the media are: the designed places first.
    files = findGameFiles(options, UserFolders::ofThisProcess(), std::cout, std::cerr);
    source = openImageSource(options, files.markerFile, virtualDesk);
    // How much a pass may catch up follows the source's pace: at --fps 1
    // every pass owes a whole second of game time.
    gameTime.setSourceFramesPerSecond(source->framesPerSecond());
    // The camera: --focal, --calibration or the config folder's camera file,
    // said once on the console; a file that cannot be used is named.
    CameraChoice camera = chooseCamera(options.calibrationPath, options.focalGiven, options.focalPx,
                                       source->frameWidth(), source->frameHeight());
    // The virtual desk filmed through --lens is its own calibrated camera,
    // unless the player names another (--focal shows the lens uncorrected).
    const bool deskLens =
        options.source == SourceKind::Virtual && (options.lensK1 != 0.0 || options.lensK2 != 0.0);
    if (deskLens && !options.focalGiven && options.calibrationPath.empty()) {
        camera = CameraChoice{};
        camera.focalAt640Px = options.focalPx;
        camera.lens = LensModel::radial(source->frameWidth(), source->frameHeight(),
                                        options.focalPx * source->frameWidth() /
                                            static_cast<double>(CameraModel::kDesignedWidthPx),
                                        options.lensK1, options.lensK2);
        char said[80];
        std::snprintf(said, sizeof said, "Camera: the virtual desk's lens (--lens %g,%g)",
                      options.lensK1, options.lensK2);
        camera.said = said;
    }
    if (!camera.warning.empty()) {
        std::cerr << camera.warning << std::endl;
    }
    std::cout << camera.said << std::endl;
    tracker = std::make_unique<MarkerTracker>();
    tracker->setFocalLength(camera.focalAt640Px);
    tracker->setLens(camera.lens);
    // The table card is followed under a hand.
    tracker->setFollowedCode(kTableMarkerCode);
    straightener.setLens(camera.lens, camera.focalAt640Px);
    tracker->setMarkerConfig(readMarkerConfig(files.markerFile));
    checkGameCards(*tracker, std::cerr);
    if (options.threshold >= 0) {
        tracker->setThreshold(options.threshold);
    }
    buttons = std::make_unique<MarkerButtons>();
    physics = std::make_unique<PhysicsWorld>();
    table = std::make_unique<Table>(physics.get());
    // The camera model follows the size the source delivers.
    shownCamera =
        CameraModel::forPicture(source->frameWidth(), source->frameHeight(), camera.focalAt640Px);
    sound = std::make_unique<SoundSystem>(files.mediaFolder + "sound/");
    // The best games, kept between runs; a finished game's result goes there.
    scores = std::make_unique<ScoreBoard>(defaultScoresPath(), std::cerr);
    scores->load();
    ScoreBoard* board = scores.get();
    // Each result keeps the speed it was played at: games rank against
    // those of their own speed.
    const double speed = options.speed;
    rules.setResultKeeper([board, speed](double seconds, int score) {
        return board->add(GameResult{seconds, score, currentDate(), speed});
    });
    // Starting and ending a game is one call on the rules; these follow it.
    rules.addModeFollower([this](Mode mode) { followMode(mode); });
    rules.addModeFollower([this](Mode mode) {
        if (scene) {
            scene->showMode(mode);
        }
    });
    passStartSeconds = clock();
}

Application::~Application() {
    // The scene holds GL objects: it goes while the context still exists.
    buttons.reset();
    scene.reset();
    sound.reset();
    table.reset();
    physics.reset();
    tracker.reset();
    source.reset();
    if (glContext != nullptr) {
        SDL_GL_DeleteContext(glContext);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
}

void Application::configureVideo() {
    videoFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    bool fullscreen = options.fullscreen == FullscreenChoice::Fullscreen;
    if (options.fullscreen == FullscreenChoice::Ask) {
        fullscreen = askYesNo("Start FullScreen?", "Would You Like To Run In Fullscreen Mode?");
    }
    if (fullscreen) {
        videoFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_DisplayMode displayMode;
    if (SDL_GetCurrentDisplayMode(0, &displayMode) != 0) {
        throw StartupFailure(std::string("Failed getting Video Info : ") + SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kGlDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
}

void Application::createWindow(const char* title, int width, int height) {
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    SDL_Rect screen;
    if ((videoFlags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP &&
        SDL_GetDisplayBounds(0, &screen) == 0) {
        // A window manager turns the window into a fullscreen one; without
        // one (a bare X server) nobody would, and the window would keep the
        // windowed size while SDL reports the screen's. So it starts out
        // covering the screen.
        x = screen.x;
        y = screen.y;
        width = screen.w;
        height = screen.h;
    }
    window = SDL_CreateWindow(title, x, y, width, height, videoFlags);
    if (window != nullptr) {
        glContext = SDL_GL_CreateContext(window);
    }
    if (window == nullptr || glContext == nullptr) {
        throw StartupFailure(std::string("Failed to Create Window : ") + SDL_GetError());
    }
    SDL_SetWindowTitle(window, title);
    const int frameWidth = source->frameWidth();
    const int frameHeight = source->frameHeight();
    if (frameWidth > 0 && frameHeight > 0) {
        SDL_SetWindowMinimumSize(
            window, kMinPictureWidthPx,
            (kMinPictureWidthPx * frameHeight + frameWidth - 1) / frameWidth);  // rounded up
    }
}

void Application::initScene() {
    // In the window's context, made current by createWindow.
    scene = std::make_unique<Scene>(kWindowWidth, kWindowHeight, shownCamera, table.get());
    if (rules.getMode() != Mode::Menu) {
        scene->showMode(rules.getMode());
    }
    // A fullscreen window takes the desktop's size: the scene learns it now.
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (drawableWidth > 0 &&
        (drawableWidth != scene->getWidth() || drawableHeight != scene->getHeight())) {
        scene->resize(drawableWidth, drawableHeight);
    }
    scene->setWindow(window);
    scene->menu().setScoreBoard(scores.get(), options.speed);
    scene->loadPictures(files.mediaFolder);
    // Key repeat comes from the system in SDL2, flagged on each event; every
    // action but Escape happens on key release, so nothing needs setting.
}

std::unique_ptr<Application> buildApplication(Options& options) {
    try {
        return std::make_unique<Application>(options);
    } catch (const CameraUnavailable& failure) {
        if (!showMessageOffering("Quorvex", failure.what(), kPlayOnTheVirtualDesk)) {
            return nullptr;
        }
    }
    options.source = SourceKind::Virtual;
    return std::make_unique<Application>(options);
}

void Application::setClock(std::function<double()> seconds) {
    clock = std::move(seconds);
    passStartSeconds = clock();
    gameTime.restart(passStartSeconds);
}

void Application::setCaption(const char* caption) {
    SDL_SetWindowTitle(window, caption);
}

}  // namespace quorvex
