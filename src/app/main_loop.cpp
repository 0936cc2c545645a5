// The main loop. Each pass: events, one frame grabbed from the image source,
// that frame tracked, the lost ball, flipper input and the physics steps the
// clock owes, the table's placement, and that same frame drawn with the table over
// it. Game time follows the clock (GameTime), not the frame rate.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/application.h"
#include "app/bumper_hits.h"
#include "app/hud_layout.h"
#include "app/marker_buttons.h"
#include "app/scene.h"
#include "app/signals.h"
#include "app/threshold_keys.h"
#include "physics/ball.h"
#include "physics/flipper.h"
#include "physics/physics_constants.h"
#include "physics/physics_world.h"
#include "physics/table.h"
#include "sound/sound_system.h"
#include "sources/image_source.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

constexpr int kMusicFadeMs = 1000;

// Seconds since `start`, a performance-counter reading.
double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

void Application::putBallBack() {
    table->putBallBack();
}

void Application::toggleMode() {
    if (rules.getMode() == Mode::Game) {
        rules.stopGame();
    } else {
        rules.startGame(bumperHits);
    }
}

void Application::followMode(Mode mode) {
    sound->setMusicDown(false);
    if (mode == Mode::Menu) {
        menuRedrawDue = true;
        sound->fadeOutMusic(kMusicFadeMs);
        setCaption("GUI");
        return;
    }
    // Game time and the game clock count from the pass that starts the game:
    // that pass adds nothing to the clock (paced, it takes no step either).
    gameTime.restart(passStartSeconds);
    tableWatch.restart(passStartSeconds);
    gameStartedThisPass = true;
    table->getBall().stopMotion();
    putBallBack();
    sound->fadeInMusic(kMusicFadeMs);
    setCaption("Game");
}

void Application::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) {
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::cerr << "Warning: could not " << (fullscreen ? "leave" : "go to")
                  << " fullscreen: " << SDL_GetError() << std::endl;
        return;
    }
    if (fullscreen) {
        // A window manager gives the window its size back; without one (a
        // bare X server) it would keep the screen's.
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    }
    // The picture keeps its shape in the new size (with bars); the size
    // event that follows says the same again.
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (drawableWidth > 0 && drawableHeight > 0) {
        scene->resize(drawableWidth, drawableHeight);
    }
}

void Application::handleKeyUp(SDL_Keycode key) {
    switch (key) {
        case SDLK_u:
            table->getLeftFlipper().addForce(0.0, kKeyStrokeForceN, 0.0);
            sound->playLeftFlipperSound();
            break;
        case SDLK_i:
            table->getRightFlipper().addForce(0.0, kKeyStrokeForceN, 0.0);
            sound->playRightFlipperSound();
            break;
        case SDLK_m:
            toggleMode();
            break;
        case SDLK_p:
            if (rules.getMode() == Mode::Game) {
                rules.togglePause();
                sound->setMusicDown(rules.isPaused());
            }
            break;
        case SDLK_r:
            // A pause holds the ball where it stands: putting it back waits
            // for the game to go on.
            if (!rules.isPaused()) {
                putBallBack();
                rules.loseBall();
            }
            break;
        case SDLK_q:
        case SDLK_w:
        case SDLK_a:
            // The new threshold shows on the HUD for a while.
            pressThresholdKey(*tracker, key == SDLK_q   ? ThresholdKey::Raise
                                        : key == SDLK_w ? ThresholdKey::Lower
                                                        : ThresholdKey::Automatic);
            scene->hud().showThresholdNotice(clockMs(passStartSeconds));
            break;
        case SDLK_l:
            if (virtualDesk != nullptr) {
                virtualDesk->setLight(nextDeskLight(virtualDesk->getLight()));
            }
            break;
        default:
            break;
    }
}

bool Application::handleEvents() {
    bool endRequested = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_WINDOWEVENT) {
            menuRedrawDue = true;
        }
        switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) {
                    endRequested = true;
                } else if (event.key.keysym.sym == SDLK_LEFT) {
                    leftArrowHeld = true;
                } else if (event.key.keysym.sym == SDLK_RIGHT) {
                    rightArrowHeld = true;
                }
                break;
            case SDL_QUIT:
                endRequested = true;
                break;
            case SDL_KEYUP:
                if (event.key.keysym.sym == SDLK_F11 || (event.key.keysym.sym == SDLK_RETURN &&
                                                         (event.key.keysym.mod & KMOD_ALT) != 0)) {
                    toggleFullscreen();
                } else if (event.key.keysym.sym == SDLK_LEFT) {
                    leftArrowHeld = false;
                } else if (event.key.keysym.sym == SDLK_RIGHT) {
                    rightArrowHeld = false;
                } else {
                    handleKeyUp(event.key.keysym.sym);
                }
                break;
            case SDL_WINDOWEVENT:
                // Every size change, also the one a fullscreen window makes.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    scene->resize(event.window.data1, event.window.data2);
                }
                break;
            default:
                break;
        }
    }
    if (quitSignalled()) {
        endRequested = true;  // SIGINT or SIGTERM: like closing the window
    }
    if (virtualDesk != nullptr) {
        // The arrows stand for a hand over a button card.
        virtualDesk->setButtonsHidden(leftArrowHeld, rightArrowHeld);
    }
    return !endRequested;
}

void Application::traceFlipperCards() {
    if (buttons->isLeftPressed()) {
        std::cout << " L ";
        sound->playLeftFlipperSound();
    } else {
        sound->armLeftFlipperSound();
    }
    if (buttons->isRightPressed()) {
        std::cout << " R ";
        sound->playRightFlipperSound();
    } else {
        sound->armRightFlipperSound();
    }
}

void Application::pushFlippers() {
    Flipper& left = table->getLeftFlipper();
    Flipper& right = table->getRightFlipper();
    if (buttons->isLeftPressed()) {
        left.addForce(0.0, kCardStrokeForceN, 0.0);
    } else {
        left.setRest(kLeftFlipperRestRad);
    }
    if (buttons->isRightPressed()) {
        right.addForce(0.0, kCardStrokeForceN, 0.0);
    } else {
        right.setRest(kRightFlipperRestRad);
    }
}

void Application::playPass(int steps) {
    buttons->update(desk);
    if (rules.getMode() == Mode::Game) {
        traceFlipperCards();
        if (!table->getBall().isOnTable()) {
            putBallBack();
            rules.loseBall();
        }
        // A key's force, added while the events were handled, goes in with
        // the first step; a card's force and rest angle before every step.
        for (int step = 0; step < steps; ++step) {
            pushFlippers();
            physics->step(1);
            takeBallContacts();
            ++stepsTaken;
        }
    } else {
        // The world moves only in a game; the menu still runs the collision
        // pass, and a ball resting on a bumper rings and counts there too.
        physics->step(0);
        takeBallContacts();
    }
    table->update(desk.bumperCards);
    if (!table->getBall().isOnTable()) {
        std::cout << "ball is out!";
    }
}

void Application::takeBallContacts() {
    // Each hit rings on its own, in the order the step found them: a later
    // effect cuts off the one before.
    const int hits = bumperHitsIn(physics->ballContacts());
    for (int i = 0; i < hits; ++i) {
        sound->playBumperSound();
    }
    bumperHits += hits;
}

int Application::stepsForPass() {
    // Every pass moves the clock on, also one that does not play: time spent
    // with the table out of view or in the menu is never owed later.
    const int owed = gameTime.takeSteps(passStartSeconds);
    return options.stepPerPass ? 1 : owed;
}

void Application::drawPass(const cv::Mat& frame) {
    scene->hud().setNow(clockMs(passStartSeconds));
    const double menuRedrawSeconds = 1.0 / kMenuRedrawsPerSecond;
    // A wake-up a hair early still counts: the sleep below is in whole
    // milliseconds.
    constexpr double kRedrawEarlySeconds = 0.001;
    // Through a lens the picture is shown straightened, as the pinhole the
    // table is drawn with would have seen it.
    if (rules.getMode() == Mode::Game) {
        scene->drawFrame(straightener.straighten(frame), rules, desk);
        return;
    }
    if (menuRedrawDue ||
        passStartSeconds - lastMenuDrawSeconds >= menuRedrawSeconds - kRedrawEarlySeconds ||
        passStartSeconds < lastMenuDrawSeconds) {
        scene->drawFrame(straightener.straighten(frame), rules, desk);
        lastMenuDrawSeconds = passStartSeconds;
        menuRedrawDue = false;
    }
    if (options.unpaced) {
        return;
    }
    // Asleep until an event comes or the next redraw is due; the event stays
    // in the queue for the next pass.
    const double untilRedraw = lastMenuDrawSeconds + menuRedrawSeconds - clock();
    const int waitMs =
        static_cast<int>(std::clamp(untilRedraw * 1000.0, 1.0, 1000.0 * menuRedrawSeconds));
    SDL_WaitEventTimeout(nullptr, waitMs);
}

bool Application::runPass() {
    passStartSeconds = clock();
    Uint64 stageStart = SDL_GetPerformanceCounter();
    // A game that ended in the last pass goes back to the menu first, as a
    // release of m would.
    if (rules.getMode() == Mode::Game && rules.isMenuReturnDue()) {
        toggleMode();
    }
    gameStartedThisPass = false;
    const bool goOn = handleEvents();
    timings.events = secondsSince(stageStart);

    // One frame per pass: the frame grabbed here is the one tracked and the
    // one drawn under the table. The menu shows no camera picture, so it
    // grabs nothing and tracks the last frame again.
    stageStart = SDL_GetPerformanceCounter();
    const cv::Mat& frame =
        rules.getMode() == Mode::Game ? source->grabFrame() : source->currentFrame();
    timings.grabbing = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    tracker->processFrame(frame);
    // What play and drawing take from this frame, read once.
    desk = readDesk(*tracker);
    timings.tracking = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    const int steps = stepsForPass();
    // The game runs only while the table is in view and it is not paused: a
    // hidden table or a pause stops the ball, the flippers and the clock alike.
    const bool tableSeen = desk.tableTracked;
    const bool playing = tableSeen && !rules.isPaused();
    const long stepsBefore = stepsTaken;
    if (playing) {
        playPass(steps);
    }
    if (rules.getMode() == Mode::Game) {
        // The clock counts the game time the physics played, as real seconds
        // at the game's speed: a stalled camera or a stopped process (Ctrl+Z,
        // fg) adds only the few steps a pass may take, never the real time
        // that passed meanwhile.
        const double playedSeconds =
            gameStartedThisPass
                ? 0.0
                : static_cast<double>(stepsTaken - stepsBefore) / gameTime.stepsPerRealSecond();
        rules.advanceFrame(playedSeconds, bumperHits);
        tableWatch.update(tableSeen, passStartSeconds);
    }
    scene->hud().setTableHintShown(rules.getMode() == Mode::Game && tableWatch.isHintShown());
    timings.physics = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    drawPass(frame);  // the menu's wait counted as drawing: it stands for the swap's
    timings.drawing = secondsSince(stageStart);
    // The traces carry no newline: show them as they happen.
    std::cout.flush();
    return goOn;
}

void Application::run() {
    while (runPass()) {
    }
}

}  // namespace quorvex
