#include "physics/table_frame.h"

#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

TableFrame::TableFrame(const std::string& file, PhysicsWorld* physicsWorld)
    : TableObject(file, physicsWorld) {
    setPosition(0, 0, 0);
    joint = physics->createFixedJoint();
    dJointAttach(joint, body, nullptr);
}

void TableFrame::draw() {
    glTranslatef(0, 0, kFrameRaise);
    glRotatef(kFrameTiltDegrees, 1, 0, 0);

    // Guide lines from each flipper's place outwards and up the table.
    glLineWidth(kGuideLineWidth);
    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    glVertex3f(-0.04f, -0.065f, 0.01f);
    glVertex3f(-0.116484217f, -0.000578231295f, 0.01f);
    glEnd();
    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    glVertex3f(0.04f, -0.065f, 0.01f);
    glVertex3f(0.116484217f, -0.000578231295f, 0.01f);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glColor4f(1, 1, 1, 0.4f);
    const float w = width * 0.5f;
    const float l = length * 0.5f;
    const float h = height;
    glBegin(GL_QUADS);  // floor
    glTexCoord2f(0, 1);
    glVertex3f(-w, -l, 0);
    glTexCoord2f(1, 1);
    glVertex3f(w, -l, 0);
    glTexCoord2f(1, 0);
    glVertex3f(w, l, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-w, l, 0);
    glEnd();

    // Left, right and far wall; the near side stays open to the player.
    const float walls[3][4][3] = {
        {{-w, -l, h}, {-w, -l, 0}, {-w, l, 0}, {-w, l, h}},
        {{w, -l, h}, {w, -l, 0}, {w, l, 0}, {w, l, h}},
        {{-w, l, h}, {-w, l, 0}, {w, l, 0}, {w, l, h}},
    };
    const float wallTex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    glBegin(GL_QUADS);
    for (const auto& wall : walls) {
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(wallTex[i][0], wallTex[i][1]);
            glVertex3f(wall[i][0], wall[i][1], wall[i][2]);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace quorvex
