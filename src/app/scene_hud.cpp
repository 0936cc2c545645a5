// What the player reads: the heads-up banner in Game mode, the good-luck and
// blinking game-over pictures, and the menu screen with the last result.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "app/scene.h"
#include "app/viewport.h"
#include "physics/physics_world.h"
#include "physics/table_object.h"
#include "render/texture.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

constexpr float kSecondsPerTick = 0.001f;  // the game clock counts milliseconds
// The game-over picture is raised to this opacity each time it has faded out.
constexpr float kGameOverRaisedAlpha = 0.8f;
// After this many complete fades of the game-over picture the game ends.
constexpr int kGameOverBlinks = 2;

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

// Ends the game in the next pass, as if the player had released m.
void queueMenuKeyRelease() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_m;
    SDL_PushEvent(&event);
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

void Scene::drawHud() {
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

    if (ballsLeft >= 0) {
        timePassed = static_cast<float>(SDL_GetTicks() - gameStartTime) * kSecondsPerTick;
    } else if (gameOverOverlay->getAlpha() == 0.0f) {
        gameOverOverlay->setAlpha(kGameOverRaisedAlpha);
    }
    char time[30];
    formatTime(time, timePassed);
    drawLine(height, 0.3f, 0.9f, "Time passed: %s", time);
    drawLine(height, -0.3f, 0.9f, "Balls left: %d", ballsLeft < 0 ? 0 : ballsLeft);
    score = physics->getHitCount();
    drawLine(height, 0.3f, 0.85f, "Score: %d", score);

    if (goodLuckOverlay->getAlpha() > 0.0f) {
        goodLuckOverlay->drawOverlay();
    }
    if (ballsLeft < 0) {
        if (gameOverOverlay->getAlpha() > 0.0f) {
            gameOverOverlay->drawOverlay();
        }
        if (gameOverOverlay->getFadeCount() > kGameOverBlinks) {
            queueMenuKeyRelease();
        }
    }

    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void Scene::drawMenuScreen() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menuBackground ? menuBackground->getTextureId() : 0);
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

    if (timePassed == 0.0f) {
        return;
    }
    char time[30];
    formatTime(time, timePassed);
    drawLine(height, -0.45f, -0.7f, "You survived %s seconds", time);
    drawLine(height, -0.45f, -0.8f, "Your last score was: %d bumper hits", score);
}

}  // namespace quorvex
