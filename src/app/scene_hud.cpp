// What the player reads: the heads-up banner in Game mode, the good-luck and
// blinking game-over pictures, and the menu screen with the last result.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/desk_state.h"
#include "app/game_rules.h"
#include "app/scene.h"
#include "app/viewport.h"
#include "render/texture.h"

namespace quorvex {

namespace {

void yellow() {
    glColor3f(1.0f, 1.0f, 0.0f);
}

// Texts are formatted into stack buffers: nothing is allocated per frame.
constexpr size_t kTextBufferSize = 96;

void* glutFont(HudFont font) {
    switch (font) {
        case HudFont::Helvetica10:
            return GLUT_BITMAP_HELVETICA_10;
        case HudFont::Helvetica18:
            return GLUT_BITMAP_HELVETICA_18;
        case HudFont::TimesRoman24:
            return GLUT_BITMAP_TIMES_ROMAN_24;
        case HudFont::Designed8x13:
        default:
            return GLUT_BITMAP_8_BY_13;
    }
}

// Normalised device coordinates of a place given in pixels of the picture.
float ndcX(int xPx, int widthPx) {
    return 2.0f * static_cast<float>(xPx) / static_cast<float>(widthPx) - 1.0f;
}
float ndcY(int pxDown, int heightPx) {
    return 1.0f - 2.0f * static_cast<float>(pxDown) / static_cast<float>(heightPx);
}

void drawAt(const HudPlace& place, HudFont font, int widthPx, int heightPx, const char* text) {
    yellow();
    Scene::drawTextInFont(ndcX(place.xPx, widthPx), ndcY(place.baselinePx, heightPx), 0.0f, text,
                          font);
}

}  // namespace

void Scene::formatTime(char (&out)[30], float seconds) {
    std::snprintf(out, sizeof out, "%010.3f", static_cast<double>(seconds));
}

void Scene::drawText(float x, float y, float z, const char* text, int pictureHeightPx) {
    drawTextInFont(x, y, z, text, hudFontFor(pictureHeightPx));
}

void Scene::drawTextInFont(float x, float y, float z, const char* text, HudFont font) {
    void* glut = glutFont(font);
    glRasterPos3f(x, y, z);
    for (const char* c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(glut, static_cast<unsigned char>(*c));
    }
}

int Scene::textWidth(HudFont font, const char* text) {
    return glutBitmapLength(glutFont(font), reinterpret_cast<const unsigned char*>(text));
}

void Scene::drawHud(const GameRules& rules, const DeskState& desk) {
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

    char time[30];
    formatTime(time, rules.getTimePassed());
    char texts[kHudFieldCount][kTextBufferSize];
    std::snprintf(texts[kHudTracked], kTextBufferSize, "Tracked Markers: %d", desk.trackedCount);
    std::snprintf(texts[kHudBalls], kTextBufferSize, "Balls left: %d", rules.getBallsShown());
    std::snprintf(texts[kHudTime], kTextBufferSize, "Time passed: %s", time);
    std::snprintf(texts[kHudScore], kTextBufferSize, "Score: %d", rules.getScore());
    const char* const fields[kHudFieldCount] = {texts[kHudTracked], texts[kHudBalls],
                                                texts[kHudTime], texts[kHudScore]};
    // Sized for this picture: the designed places at 640 x 480, a smaller
    // font or two rows where one row would not hold the texts.
    hudLayout = layoutHud(width, height, fields, &Scene::textWidth);
    for (int i = 0; i < kHudFieldCount; ++i) {
        drawAt(hudLayout.place[i], hudLayout.font, width, height, fields[i]);
    }

    thresholdPlace = {-1, -1};
    if (thresholdNotice.isVisible(SDL_GetTicks())) {
        // At the bottom left, clear of the banner and the overlays' middle.
        char notice[32];
        formatThreshold(notice, desk.threshold);
        const int left = std::max(kHudGapPx, hudLayout.place[kHudTracked].xPx);
        const char* const lines[1] = {notice};
        thresholdFont =
            fittingFont(hudLayout.font, left, width - kHudGapPx, lines, 1, &Scene::textWidth);
        const FontMetrics m = fontMetrics(thresholdFont);
        // As far above the bottom as the banner's row is below the top.
        const int bottomMargin =
            std::max(static_cast<int>(std::lround(0.05 * height)), m.descentPx + kHudGapPx);
        thresholdPlace = {left, height - bottomMargin};
        drawAt(thresholdPlace, thresholdFont, width, height, notice);
    }

    drawCardStrip(desk);

    if (goodLuckOverlay->getAlpha() > 0.0f) {
        goodLuckOverlay->drawOverlay();
    }
    if (rules.getGameOverAlpha() > 0.0f) {
        gameOverOverlay->drawOverlayAt(rules.getGameOverAlpha());
    }
    drawGameNotes(rules);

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
        drawBestGames(0);  // from the runs before
        return;
    }
    char time[30];
    formatTime(time, rules.getTimePassed());
    char survived[kTextBufferSize];
    char score[kTextBufferSize];
    std::snprintf(survived, sizeof survived, "You survived %s seconds", time);
    std::snprintf(score, sizeof score, "Your last score was: %d bumper hits", rules.getScore());
    // The designed places and font, smaller where the picture is narrow, and
    // moved left where even the smallest font would run off the picture.
    const char* const lines[2] = {survived, score};
    const int designedLeft = static_cast<int>(std::lround(0.275 * width));
    const HudFont font =
        fittingFont(hudBaseFont(width, height), designedLeft, width, lines, 2, &Scene::textWidth);
    const int widest = std::max(textWidth(font, survived), textWidth(font, score));
    const int left = std::max(0, std::min(designedLeft, width - widest));
    const float x = ndcX(left, width);
    yellow();
    drawTextInFont(x, -0.7f, 0.0f, survived, font);
    drawTextInFont(x, -0.8f, 0.0f, score, font);
    drawBestGames(left + widest);
}

}  // namespace quorvex
