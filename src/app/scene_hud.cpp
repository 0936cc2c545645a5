// What the player reads: the heads-up banner in Game mode, the good-luck and
// blinking game-over pictures, and the menu screen with the last result.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>

#include "app/game_rules.h"
#include "app/scene.h"
#include "app/viewport.h"
#include "render/texture.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

void yellow() {
    glColor3f(1.0f, 1.0f, 0.0f);
}

// Texts are formatted into stack buffers: nothing is allocated per frame.
constexpr size_t kTextBufferSize = 96;

// pictureHeightPx: how high the picture is drawn, which picks the font.
void drawLine(int pictureHeightPx, float x, float y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void drawLine(int pictureHeightPx, float x, float y, const char* format, ...) {
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    yellow();
    Scene::drawText(x, y, 0.0f, text, pictureHeightPx);
}

}  // namespace

void Scene::formatTime(char (&out)[30], float seconds) {
    std::snprintf(out, sizeof out, "%010.3f", static_cast<double>(seconds));
}

void Scene::drawText(float x, float y, float z, const char* text, int pictureHeightPx) {
    void* font = GLUT_BITMAP_8_BY_13;
    switch (hudFontFor(pictureHeightPx)) {
        case HudFont::Designed8x13:
            break;
        case HudFont::Helvetica18:
            font = GLUT_BITMAP_HELVETICA_18;
            break;
        case HudFont::TimesRoman24:
            font = GLUT_BITMAP_TIMES_ROMAN_24;
            break;
    }
    glRasterPos3f(x, y, z);
    for (const char* c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    }
}

void Scene::drawHud(const GameRules& rules) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    // Banner: translucent blue on the left into faint yellow on the right.
    glBegin(GL_POLYGON);
    glColor4f(0.0f, 0.0f, 1.0f, 0.5f);
    glVertex2f(-1.0f, 0.8f);
    glVertex2f(-1.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 0.0f, 0.2f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, 0.8f);
    glEnd();

    drawLine(height, -0.9f, 0.9f, "Tracked Markers: %d", tracker->trackedCount());

    char time[30];
    formatTime(time, rules.getTimePassed());
    drawLine(height, 0.3f, 0.9f, "Time passed: %s", time);
    drawLine(height, -0.3f, 0.9f, "Balls left: %d", rules.getBallsShown());
    drawLine(height, 0.3f, 0.85f, "Score: %d", rules.getScore());

    if (goodLuckOverlay->getAlpha() > 0.0f) {
        goodLuckOverlay->drawOverlay();
    }
    if (rules.getGameOverAlpha() > 0.0f) {
        gameOverOverlay->drawOverlayAt(rules.getGameOverAlpha());
    }

    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void Scene::drawMenuScreen(const GameRules& rules) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menuBackground ? menuBackground->getTextureId() : 0u);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    if (!rules.hasResult()) {
        return;
    }
    char time[30];
    formatTime(time, rules.getTimePassed());
    drawLine(height, -0.45f, -0.7f, "You survived %s seconds", time);
    drawLine(height, -0.45f, -0.8f, "Your last score was: %d bumper hits", rules.getScore());
}

}  // namespace quorvex
