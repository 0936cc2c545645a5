#include "render/overlay_picture.h"

#include <GL/gl.h>

namespace quorvex {

OverlayPicture::OverlayPicture(const std::string& file) : texture(file) {}

void OverlayPicture::drawOverlay() {
    drawOverlayAt(alpha);
    alpha = alpha - overlayFadeStep;
    if (alpha < 0.0f) {
        alpha = 0.0f;
        ++fadeCount;
    }
}

void OverlayPicture::drawOverlayAt(float opacity) const {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
    // Full width, from the bottom edge up to 0.8; the top band stays free.
    // t = 0 is the picture's top row, so it goes at the top of the quad.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 0.8f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.8f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace quorvex
