#include "app/scene.h"

#include <GL/gl.h>
#include <SDL.h>

#include "app/table_view.h"

namespace quorvex {

Scene::Scene(int w, int h, const CameraModel& camera, const Table* drawnTable)
    : cameraModel(camera), table(drawnTable) {
    width = w;
    height = h;
    windowWidth = w;
    windowHeight = h;
    configureGl();
}

// The GL objects go with the parts (the menu's picture, the table's looks,
// the overlays), so the context must still be current here.
Scene::~Scene() = default;

void Scene::showMode(Mode shown) {
    mode = shown;
    if (mode == Mode::Game) {
        overPicture.startFade();
    }
    configureGl();
}

void Scene::loadPictures(const std::string& mediaFolder) {
    // In a fixed order, which the loading messages on the console follow:
    // the menu's picture, the table's looks, the two overlays. Each part is
    // stored before the next is started; if one throws, the ones before it
    // stay.
    const std::string images = mediaFolder + "images/";
    menuScreen.loadPicture(images);
    tableView = std::make_unique<TableView>(images);
    overPicture.loadPictures(images);
}

void Scene::drawFrame(const cv::Mat& frame, const GameRules& rules, const DeskState& desk) {
    // The whole window, bars included, is cleared to black.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (mode == Mode::Menu) {
        menuScreen.draw(rules, width, height);
        heads.drawOverMenu(desk);
    } else if (mode == Mode::Game) {
        drawAugmentedView(frame, desk);
        heads.draw(rules, desk, overPicture);
        if (overPicture.isFading()) {
            overPicture.drawFadeMask();
        }
    }
    glFlush();
    ++framesDrawn;
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

}  // namespace quorvex
