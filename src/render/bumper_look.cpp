#include <GL/gl.h>

#include "render/display_list.h"
#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/look_state.h"
#include "render/piece_looks.h"
#include "render/piece_models.h"

namespace quorvex {

BumperLook::BumperLook(const std::string& textureFile)
    : texture(textureFile, Texture::Said::Loading) {
    glNewList(tube.getId(), GL_COMPILE);
    emitTextured(GL_QUADS, tubeQuads(kModelPi));
    glEndList();
}

void BumperLook::draw(const float position[3], float radius, float length) const {
    const SavedLookState saved;
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    // The core and the tube are plain white.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    drawCylinder(radius, length);
    glScalef(kBumperDrawScale, kBumperDrawScale, kBumperDrawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glTranslatef(0, 0, -kBumperTubeDrop);
    // The tube's model has no normals: the whole tube is lit with one, the
    // normal the core's last vertex (slice 0, facing +y) had, as the game
    // has always shown it.
    glNormal3f(kBumperTubeNormal[0], kBumperTubeNormal[1], kBumperTubeNormal[2]);
    tube.call();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
