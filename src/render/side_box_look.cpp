#include <GL/gl.h>

#include "render/gl_shapes.h"
#include "render/piece_looks.h"

namespace quorvex {

namespace {

// Translucent white, as faint as the ball's last pass.
constexpr float kSideBoxColour[4] = {1, 1, 1, 0.3f};

}  // namespace

void SideBoxLook::draw(const float position[3], const float rotation[12],
                       const float size[3]) const {
    glNormal3f(0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(kSideBoxColour);
    glPushMatrix();
    multiplyBodyTransform(position, rotation);
    drawBox(size);
    glPopMatrix();
}

}  // namespace quorvex
