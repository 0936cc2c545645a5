#include <GL/gl.h>

#include <vector>

#include "render/display_list.h"
#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/look_state.h"
#include "render/piece_looks.h"
#include "render/piece_models.h"

namespace quorvex {

BallLook::BallLook(const std::string& textureFile) : texture(textureFile, Texture::Said::Loading) {
    // The loader left the ball's texture bound (or, without one, whatever
    // texture was bound before).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glNewList(sphere.getId(), GL_COMPILE);
    for (const std::vector<ModelVertex>& strip : sphereStrips(kModelPi)) {
        glBegin(GL_QUAD_STRIP);
        for (const ModelVertex& v : strip) {
            glTexCoord2f(v.s, v.t);
            glNormal3f(v.x, v.y, v.z);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glEndList();
}

void BallLook::draw(const float position[3], const float rotation[12], double radius) const {
    // The depth mask and the faces culled change too.
    const SavedLookState saved(GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glColor4f(1, 1, 1, 1);  // the first three passes, opaque white
    glPushMatrix();
    multiplyBodyTransform(position, rotation);
    const float scale = static_cast<float>(radius);
    glScalef(scale, scale, scale);

    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat emission[4] = {0.2f, 0.2f, 0.2f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());

    // Culling is never on, so passes 1 and 2 each draw the whole sphere.
    glDepthMask(GL_FALSE);
    glCullFace(GL_FRONT);
    sphere.call();
    glCullFace(GL_BACK);
    sphere.call();
    // Into the depth buffer only.
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    sphere.call();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Over everything drawn before, at 30 % (blending is on in a game).
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 0.3f);
    sphere.call();

    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
