// The augmented view: the camera picture filling the window and the table
// drawn over it in the table card's pose.
#include <GL/gl.h>

#include "app/desk_state.h"
#include "app/scene.h"
#include "app/table_view.h"
#include "pose/pose_math.h"

namespace quorvex {

void Scene::drawAugmentedView(const cv::Mat& frame, const DeskState& desk) {
    glDisable(GL_DEPTH_TEST);
    cameraPicture.draw(frame);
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
    float tablePose[16];
    poseToMatrix(desk.tablePose, tablePose);
    glMultMatrixf(tablePose);
    tableView->draw(*table);
    glPopMatrix();
}

}  // namespace quorvex
