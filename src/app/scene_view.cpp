// The augmented view: the camera picture filling the window, the table drawn
// over it in the table marker's pose, and the start-of-game fade.
#include <GL/gl.h>

#include "app/desk_state.h"
#include "app/scene.h"
#include "app/table_view.h"
#include "pose/pose_math.h"

namespace quorvex {

namespace {

// Both matrices saved and set to the identity: x and y from -1 to 1 cover
// the picture. The projection stays selected after the pop.
void pushWindowCoordinates() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popWindowCoordinates() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

}  // namespace

void Scene::drawAugmentedView(const cv::Mat& frame, const DeskState& desk) {
    glDisable(GL_DEPTH_TEST);
    drawCameraImage(frame);
    glEnable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (frame.empty() || !desk.tableTracked || !table || !tableView) {
        return;
    }
    // Camera-frame points land on the window pixel where the stretched
    // picture shows them (the projection holds the focal-length terms).
    glScalef(static_cast<float>(width) / static_cast<float>(frame.cols),
             static_cast<float>(height) / static_cast<float>(frame.rows), 1.0f);
    glPushMatrix();
    applyPose(desk.tablePose);
    tableView->draw(*table);
    glPopMatrix();
}

void Scene::drawCameraImage(const cv::Mat& frame) {
    if (frame.empty() || frame.dims != 2 || frame.depth() != CV_8U ||
        (frame.channels() != 3 && frame.channels() != 1) || frame.step[0] % frame.elemSize() != 0) {
        return;
    }
    pushWindowCoordinates();

    glPixelZoom(static_cast<float>(width) / static_cast<float>(frame.cols),
                static_cast<float>(height) / static_cast<float>(frame.rows));
    glRasterPos2f(-1.0f, -1.0f);
    // Rows are read with the frame's own stride, so a frame of any width (or
    // a view into a larger picture) is drawn without a copy.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(frame.step[0] / frame.elemSize()));
    glDrawPixels(frame.cols, frame.rows, frame.channels() == 3 ? GL_BGR : GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, frame.data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    popWindowCoordinates();
}

void Scene::applyPose(MarkerPose pose) {
    float matrix[16];
    poseToMatrix(pose, matrix);
    glMultMatrixf(matrix);
}

void Scene::drawFadeMask() {
    if (fadeLevel > 0.0f) {
        maskAlpha = fadeLevel;
        fadeLevel = fadeLevel - fadeStep;
        if (fadeLevel < 0.0f) {
            fadeLevel = 0.0f;
        }
    }
    glDisable(GL_DEPTH_TEST);
    drawMaskQuad();
    glEnable(GL_DEPTH_TEST);
}

void Scene::drawMaskQuad() {
    pushWindowCoordinates();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, maskAlpha);
    glBegin(GL_POLYGON);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    popWindowCoordinates();
}

}  // namespace quorvex
