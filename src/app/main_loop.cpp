// The main loop: events, tracking, flipper input, the physics step, the scene
// update and one drawn frame per pass.
#include <ode/ode.h>

#include <iostream>

#include "app/application.h"
#include "app/marker_buttons.h"
#include "app/scene.h"
#include "physics/ball.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "sound/sound_system.h"
#include "tracking/marker_tracker.h"
#include "tracking/virtual_desk.h"

namespace quorvex {

namespace {

// Forces on a flipper, world units, at its centre of mass.
constexpr double kKeyFlipperForceY = 0.2;
constexpr double kCardFlipperForceY = 0.1;
// Rest angles of the flippers about z, radians.
constexpr float kLeftRestAngleRad = -0.7f;
constexpr float kRightRestAngleRad = 0.7f;
// Where a ball is put back: a little random x (metres) so balls differ.
constexpr double kBallResetXSpread = 0.01;
constexpr float kBallResetY = 0.05f;
constexpr float kBallResetZ = 0.02f;
constexpr int kBallsAtGameStart = 2;
constexpr int kMusicFadeMs = 1000;

// Seconds since `start`, a performance-counter reading.
double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

void Application::putBallBack() {
    scene->getBall()->setPosition(dRandReal() * kBallResetXSpread, kBallResetY, kBallResetZ);
}

void Application::toggleMode() {
    if (scene->getMode() != Menu) {
        scene->stopGame();
        sound->fadeOutMusic(kMusicFadeMs);
        setCaption("GUI");
        return;
    }
    ballsLeft = kBallsAtGameStart;
    scene->setBallsLeft(ballsLeft);
    scene->getBall()->stopMotion();
    putBallBack();
    scene->startGame();
    sound->fadeInMusic(kMusicFadeMs);
    setCaption("Game");
}

void Application::handleKeyUp(SDL_Keycode key) {
    switch (key) {
        case SDLK_u:
            scene->getLeftFlipper()->addForce(0.0, kKeyFlipperForceY, 0.0);
            sound->playLeftFlipperSound();
            break;
        case SDLK_i:
            scene->getRightFlipper()->addForce(0.0, kKeyFlipperForceY, 0.0);
            sound->playRightFlipperSound();
            break;
        case SDLK_m:
            toggleMode();
            break;
        case SDLK_r:
            putBallBack();
            --ballsLeft;
            scene->setBallsLeft(ballsLeft);
            break;
        case SDLK_q:
            tracker->raiseThreshold();
            break;
        case SDLK_w:
            tracker->lowerThreshold();
            break;
        case SDLK_a:
            tracker->setAutomaticThreshold();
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

bool Application::runPass() {
    Uint64 stageStart = SDL_GetPerformanceCounter();
    bool endRequested = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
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
                if (event.key.keysym.sym == SDLK_LEFT) {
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
    if (virtualDesk != nullptr) {
        // The arrows stand for a hand over a button card.
        virtualDesk->setButtonsHidden(leftArrowHeld, rightArrowHeld);
    }

    timings.events = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    tracker->processFrame(camera->currentFrame());
    timings.tracking = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    if (tracker->isTracked(kTableMarkerCode)) {
        buttons->update();
        if (scene->getMode() == Game) {
            Flipper* left = scene->getLeftFlipper();
            Flipper* right = scene->getRightFlipper();
            if (buttons->isLeftPressed()) {
                std::cout << " L ";
                left->addForce(0.0, kCardFlipperForceY, 0.0);
                sound->playLeftFlipperSound();
            } else {
                left->setRest(kLeftRestAngleRad);
                sound->armLeftFlipperSound();
            }
            if (buttons->isRightPressed()) {
                std::cout << " R ";
                right->addForce(0.0, kCardFlipperForceY, 0.0);
                sound->playRightFlipperSound();
            } else {
                right->setRest(kRightRestAngleRad);
                sound->armRightFlipperSound();
            }
            if (!scene->getBall()->isOnTable()) {
                putBallBack();
                --ballsLeft;
                scene->setBallsLeft(ballsLeft);
            }
        }
        physics->step(scene->getMode());
        scene->update();
    }

    timings.physics = secondsSince(stageStart);

    stageStart = SDL_GetPerformanceCounter();
    scene->drawFrame();
    timings.drawing = secondsSince(stageStart);
    // The traces carry no newline: show them as they happen.
    std::cout.flush();
    return !endRequested;
}

void Application::run() {
    while (runPass()) {
    }
}

}  // namespace quorvex
