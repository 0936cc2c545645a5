#include "app/scene.h"

#include <ode/ode.h>

#include <GL/gl.h>
#include <SDL.h>

#include <iostream>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "physics/table_layout.h"
#include "physics/table_object.h"
#include "pose/pose_types.h"
#include "render/texture.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

template <typename Piece>
void destroy(std::unique_ptr<Piece>& piece) {
    piece.reset();
}

void destroyOverlay(std::unique_ptr<Texture>& overlay) {
    if (overlay) {
        overlay->release();
        overlay.reset();
    }
}

}  // namespace

Scene::Scene(int w, int h, MarkerTracker* markerTracker, PhysicsWorld* world) {
    width = w;
    height = h;
    windowWidth = w;
    windowHeight = h;
    mode = Mode::Menu;
    fadeLevel = 0.0f;
    fadeStep = 0.1f;
    configureGl();
    tracker = markerTracker;
    physics = world;
}

Scene::~Scene() {
    // The GL objects of the pieces go with them, so the context must still
    // be current here. Order kept as the table was designed.
    destroyOverlay(menuBackground);
    destroy(tableFrame);
    destroy(leftFlipper);
    destroy(rightFlipper);
    for (auto& bumper : bumpers) {
        destroy(bumper);
    }
    destroyOverlay(goodLuckOverlay);
    destroy(leftSideBox);
    destroy(rightSideBox);
    destroyOverlay(gameOverOverlay);
    destroy(ball);
}

void Scene::startGame() {
    mode = Mode::Game;
    fadeLevel = 1.0f;
    configureGl();
}

void Scene::stopGame() {
    mode = Mode::Menu;
    configureGl();
}

void Scene::update() {
    ball->syncFromBody();
    if (!ball->isOnTable()) {
        std::cout << "ball is out!";
    }

    leftFlipper->setPosition(-kFlipperX, kFlipperY, kFlipperZ);
    rightFlipper->setPosition(kFlipperX, kFlipperY, kFlipperZ);
    leftFlipper->syncFromBody();
    rightFlipper->syncFromBody();

    for (int i = 0; i < 3; ++i) {
        MarkerPose card;
        if (tracker->isTracked(kBumperMarkerCodes[i]) &&
            tracker->getRelativePose(kTableMarkerCode, kBumperMarkerCodes[i], card)) {
            bumpers[i]->setPosition(card.t.x, card.t.y, card.t.z);
            bumperPlaces[i] = card.t;
            bumperPlaced[i] = true;
        } else if (bumperPlaced[i]) {
            // Its card is not seen: the bumper stays where the card was last.
            // Its body is free, and a ball that hit it would push it across
            // the table pass after pass; so it is held there, at rest.
            bumpers[i]->setPosition(bumperPlaces[i].x, bumperPlaces[i].y, bumperPlaces[i].z);
            dBodySetLinearVel(bumpers[i]->getBody(), 0.0, 0.0, 0.0);
            dBodySetAngularVel(bumpers[i]->getBody(), 0.0, 0.0, 0.0);
        }
    }
    for (auto& bumper : bumpers) {
        bumper->syncFromBody();
    }

    leftSideBox->setPosition(-kSideBoxX, kSideBoxY, kSideBoxZ);
    rightSideBox->setPosition(kSideBoxX, kSideBoxY, kSideBoxZ);
    leftSideBox->setRotationZ(kSideBoxTurnRad);
    rightSideBox->setRotationZ(-kSideBoxTurnRad);
    leftSideBox->syncFromBody();
    rightSideBox->syncFromBody();
}

void Scene::drawFrame(const cv::Mat& frame, const GameRules& rules) {
    // The whole window, bars included, is cleared to black.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (mode == Mode::Menu) {
        drawMenuScreen(rules);
    } else if (mode == Mode::Game) {
        drawAugmentedView(frame);
        drawHud(rules);
        if (fadeLevel != 0.0f) {
            drawFadeMask();
        }
    }
    glFlush();
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

}  // namespace quorvex
