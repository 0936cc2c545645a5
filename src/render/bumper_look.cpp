#include <GL/gl.h>

#include "render/display_list.h"
#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/piece_looks.h"
#include "render/piece_models.h"

namespace quorvex {

BumperLook::BumperLook(const std::string& textureFile) : texture(textureFile) {
    glNewList(tube.getId(), GL_COMPILE);
    emitTextured(GL_QUADS, tubeQuads(kModelPi));
    glEndList();
}

void BumperLook::draw(const float position[3], float radius, float length) const {
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    // The core and the tube are plain white; the tube, which has no normals
    // of its own, is lit with the last normal of the core.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    drawCylinder(radius, length);
    glScalef(kBumperDrawScale, kBumperDrawScale, kBumperDrawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glTranslatef(0, 0, -kBumperTubeDrop);
    tube.call();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
