#include <GL/gl.h>

#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/piece_looks.h"
#include "render/piece_models.h"

namespace quorvex {

BumperLook::BumperLook(const std::string& textureFile) : texture(textureFile) {
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glBegin(GL_QUADS);
    for (const ModelVertex& v : tubeQuads(kModelPi)) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glEndList();
}

BumperLook::~BumperLook() {
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
    }
}

void BumperLook::draw(const float position[3], float radius, float length) const {
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    // The core is plain white; the tube, which has no normals of its own, is
    // lit with the last normal of the core.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    drawCylinder(radius, length);
    glScalef(kBumperDrawScale, kBumperDrawScale, kBumperDrawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glTranslatef(0, 0, -kBumperTubeDrop);
    glColor4f(1, 1, 1, 1);
    glCallList(displayList);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
