/*
 * Draws the full-picture overlays with OpenGL: a black mask that thins frame by frame, and two
 * bitmaps. loadPictures fills the pointers that drawPictures tests, so drawing before loading
 * shows no picture.
 */
#include "app/overlays.h"

#include <GL/gl.h>

#include "app/window_coordinates.h"
#include "render/overlay_picture.h"

namespace quorvex {

// Defined here, where OverlayPicture is included, because unique_ptr needs the complete type to
// delete it.
Overlays::Overlays() = default;
Overlays::~Overlays() = default;

void Overlays::loadPictures(const std::string& imagesFolder) {
    // Each picture is stored before the next is started; if one throws, the
    // one before it stays.
    goodLuck = std::make_unique<OverlayPicture>(imagesFolder + "goodluck.bmp");
    gameOver = std::make_unique<OverlayPicture>(imagesFolder + "gameover.bmp");
    gameOver->setAlpha(0);
}

void Overlays::drawFadeMask() {
    if (fadeLevel > 0.0f) {
        maskAlpha = fadeLevel;
        fadeLevel = fadeLevel - kFadeStep;
        // Steps of 0.1f need not land exactly on zero; isFading compares with 0, so a tiny
        // negative rest would count as still fading.
        if (fadeLevel < 0.0f) {
            fadeLevel = 0.0f;
        }
    }
    glDisable(GL_DEPTH_TEST);
    {
        const WindowCoordinates across;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glColor4f(0.0f, 0.0f, 0.0f, maskAlpha);
        glBegin(GL_POLYGON);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(-1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(1.0f, -1.0f);
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
}

void Overlays::drawPictures(float gameOverAlpha) {
    if (goodLuck && goodLuck->getAlpha() > 0.0f) {
        goodLuck->drawOverlay();
    }
    if (gameOver && gameOverAlpha > 0.0f) {
        gameOver->drawOverlayAt(gameOverAlpha);
    }
}

}  // namespace quorvex
