// GL state for the current mode, the viewport and the camera projection.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/scene.h"

namespace quorvex {

namespace {

// Depth terms: clip volume from 0.0050025 to 10 (metres, the marker unit).
// The depth runs backwards (nearer points get larger depth values) and the
// table's drawing relies on that, so these stay exactly as they are.
constexpr float kProjectionDepthScale = 1.001001f;
constexpr float kProjectionDepthOffset = 0.01001001f;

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
    resize(width, height);
}

void Scene::resize(int w, int h) {
    if (h == 0) {
        h = 1;
    }
    width = w;
    height = h;

    for (float& element : projection) {
        element = 0.0f;
    }
    // The camera model's focal length in the clip terms: a camera-frame point
    // lands on the window pixel where the stretched camera picture shows it.
    const float focalTerm = 2.0f * camera.focalPx;
    projection[0] = focalTerm / static_cast<float>(width);
    projection[5] = focalTerm / static_cast<float>(height);
    projection[10] = kProjectionDepthScale;
    projection[11] = -1.0f;
    projection[14] = kProjectionDepthOffset;

    glViewport(0, 0, w, h);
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
