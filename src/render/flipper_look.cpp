/*
 * Records the paddle once into a display list, then on each draw shows a plain coloured box at the
 * body's pose and the textured paddle at a pose of its own. The list holds only texture
 * coordinates and vertices, so draw sets normal, colour and texture before calling it.
 */
#include <GL/gl.h>

#include "render/display_list.h"
#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/look_state.h"
#include "render/piece_looks.h"
#include "render/piece_models.h"

namespace quorvex {

FlipperLook::FlipperLook(const std::string& textureFile, float turn, const float box[4])
    : texture(textureFile, Texture::Said::Loading), turnDegrees(turn) {
    for (int i = 0; i < 4; ++i) {
        boxColour[i] = box[i];
    }
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glNewList(paddle.getId(), GL_COMPILE);
    emitTextured(GL_TRIANGLES, paddleTriangles());
    emitTextured(GL_QUADS, paddleSideQuads());
    glEndList();
}

void FlipperLook::draw(const double bodyPosition[3], const double bodyRotation[12],
                       const double boxSize[3], const float position[3],
                       const float rotation[12]) const {
    const SavedLookState saved;
    // Neither the box nor the paddle carries normals: both are lit as facing up.
    glNormal3f(0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(boxColour);
    glPushMatrix();
    // This restores the matrix itself, so the paddle's pose does not build on the box's.
    drawBoxAtPose(bodyPosition, bodyRotation, boxSize);

    multiplyBodyTransform(position, rotation);
    glScalef(kFlipperDrawScale, kFlipperDrawScale, kFlipperDrawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    if (turnDegrees != 0.0f) {
        glRotatef(turnDegrees, 0, 0, 1);
    }
    glColor4f(1, 1, 1, 1);
    // GL applies the last transform first: the model is lowered 0.4 units, turned, then scaled by
    // 0.01, a drop of 4 mm.
    glTranslatef(0, 0, -kPaddleDepth);
    paddle.call();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
