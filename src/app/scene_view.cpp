// The augmented view: the camera picture filling the window, the table drawn
// over it in the table marker's pose, and the start-of-game fade.
#include <GL/gl.h>

#include "app/scene.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "pose/pose_math.h"
#include "tracking/image_source.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

void Scene::drawAugmentedView() {
    glDisable(GL_DEPTH_TEST);
    drawCameraImage();
    glEnable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Camera-frame points land on the window pixel where the stretched
    // picture shows them (the projection holds the focal-length terms).
    glScalef(static_cast<float>(width) / static_cast<float>(camera->frameWidth()),
             static_cast<float>(height) / static_cast<float>(camera->frameHeight()), 1.0f);

    if (!tracker->isTracked(kTableMarkerCode)) {
        return;
    }
    glPushMatrix();
    MarkerPose pose;
    tracker->getPose(kTableMarkerCode, pose);
    applyPose(pose);
    // The frame leaves the matrix raised and tilted for the pieces after it,
    // and each piece inherits the colour the one before it leaves.
    tableFrame->draw();
    leftFlipper->draw();
    rightFlipper->draw();
    for (auto& bumper : bumpers) {
        bumper->draw();
    }
    ball->draw();
    leftSideBox->draw();
    rightSideBox->draw();
    glPopMatrix();
}

void Scene::drawCameraImage() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const int frameWidth = camera->frameWidth();
    const int frameHeight = camera->frameHeight();
    glPixelZoom(static_cast<float>(width) / static_cast<float>(frameWidth),
                static_cast<float>(height) / static_cast<float>(frameHeight));
    glRasterPos2f(-1.0f, -1.0f);
    // Grabs the next frame: the tracker sees it in the next pass, so the
    // picture is one frame newer than the pose drawn over it.
    const unsigned char* pixels = camera->frameData();
    const int rowBytes = frameWidth * camera->frameChannels() * camera->frameBytesPerChannel();
    // The rows are packed: any width other than a multiple of 4 bytes needs
    // byte alignment.
    const GLint alignment = rowBytes % 4 == 0 ? 4 : 1;
    if (camera->frameChannels() == 3 && camera->frameBytesPerChannel() == 1) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glDrawPixels(frameWidth, frameHeight, GL_BGR, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else if (camera->frameChannels() == 1 && camera->frameBytesPerChannel() == 1) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glDrawPixels(frameWidth, frameHeight, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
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
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, maskAlpha);
    glBegin(GL_POLYGON);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

}  // namespace quorvex
