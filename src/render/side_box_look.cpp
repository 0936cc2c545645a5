#include <GL/gl.h>

#include "render/gl_shapes.h"
#include "render/look_state.h"
#include "render/piece_looks.h"

namespace quorvex {

namespace {

// Translucent white, as faint as the ball's last pass.
constexpr float kSideBoxColour[4] = {1, 1, 1, 0.3f};

}  // namespace

void SideBoxLook::draw(const float position[3], const float rotation[12],
                       const float size[3]) const {
    const SavedLookState saved;
    glNormal3f(0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    // Lit, the box takes its colour from the material. The ball's look
    // restores a material saved while the colour was opaque white, and a
    // driver may skip copying a colour that did not change into the
    // material; so the material is set itself, with colour material off for
    // that moment (a tracked material ignores glMaterial).
    const GLboolean tracking = glIsEnabled(GL_COLOR_MATERIAL);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kSideBoxColour);
    glColor4fv(kSideBoxColour);
    if (tracking == GL_TRUE) {
        glEnable(GL_COLOR_MATERIAL);
    }
    glPushMatrix();
    multiplyBodyTransform(position, rotation);
    drawBox(size);
    glPopMatrix();
}

}  // namespace quorvex
