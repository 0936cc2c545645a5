// GL state for the current mode, the viewport and the camera projection.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/camera_projection.h"
#include "app/scene.h"
#include "app/viewport.h"

namespace quorvex {

namespace {

// The Game mode's stand-in projection until the augmented view loads its own.
constexpr double kGameFovYDegrees = 45.0;
constexpr double kGameNearPlane = 0.5;
constexpr double kGameFarPlane = 150.0;

}  // namespace

void Scene::configureGl() {
    if (mode == Mode::Menu) {
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    }
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    resize(windowWidth, windowHeight);
}

void Scene::resize(int w, int h) {
    if (h == 0) {
        h = 1;
    }
    windowWidth = w;
    windowHeight = h;
    // The picture keeps the camera's shape whatever the window's.
    const Viewport view = fitViewport(w, h, cameraModel.widthPx, cameraModel.heightPx);
    width = view.width;
    height = view.height;
    cameraPicture.setViewport(width, height);
    heads.setPictureSize(width, height);

    // With the picture scaled onto the viewport (drawAugmentedView), a
    // camera-frame point lands on the pixel where the picture shows it.
    cameraProjection(cameraModel, width, height, projection);

    glViewport(view.x, view.y, view.width, view.height);
    // Nothing reaches the bars, not even bitmap text running past the picture.
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (mode == Mode::Menu) {
        gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    } else if (mode == Mode::Game) {
        gluPerspective(kGameFovYDegrees, static_cast<double>(width) / static_cast<double>(height),
                       kGameNearPlane, kGameFarPlane);
    }
}

}  // namespace quorvex
