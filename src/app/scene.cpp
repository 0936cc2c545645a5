#include "app/scene.h"

#include <GL/gl.h>
#include <SDL.h>

#include "app/table_view.h"
#include "render/texture.h"

namespace quorvex {

namespace {

void destroyOverlay(std::unique_ptr<Texture>& overlay) {
    if (overlay) {
        overlay->release();
        overlay.reset();
    }
}

}  // namespace

Scene::Scene(int w, int h, const Table* drawnTable) {
    width = w;
    height = h;
    windowWidth = w;
    windowHeight = h;
    mode = Mode::Menu;
    fadeLevel = 0.0f;
    fadeStep = 0.1f;
    configureGl();
    table = drawnTable;
}

Scene::~Scene() {
    // The GL objects go with the pictures, so the context must still be
    // current here.
    destroyOverlay(menuBackground);
    tableView.reset();
    destroyOverlay(goodLuckOverlay);
    destroyOverlay(gameOverOverlay);
}

void Scene::showMode(Mode shown) {
    mode = shown;
    if (mode == Mode::Game) {
        fadeLevel = 1.0f;
    }
    configureGl();
}

void Scene::drawFrame(const cv::Mat& frame, const GameRules& rules, const DeskState& desk) {
    // The whole window, bars included, is cleared to black.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (mode == Mode::Menu) {
        drawMenuScreen(rules);
    } else if (mode == Mode::Game) {
        drawAugmentedView(frame, desk);
        drawHud(rules, desk);
        if (fadeLevel != 0.0f) {
            drawFadeMask();
        }
    }
    glFlush();
    ++framesDrawn;
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

}  // namespace quorvex
