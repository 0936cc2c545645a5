// The banner and the threshold notice; the strip and the notes are in
// hud_notes.cpp.
#include "app/hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/desk_state.h"
#include "app/game_rules.h"
#include "app/hud_text.h"
#include "app/overlays.h"

namespace quorvex {

namespace {

// Texts are formatted into stack buffers: nothing is allocated per frame.
constexpr size_t kTextBufferSize = 96;

void drawAt(const HudPlace& place, HudFont font, int widthPx, int heightPx, const char* text) {
    glColor3f(1.0f, 1.0f, 0.0f);
    drawHudText(pictureNdcX(place.xPx, widthPx), pictureNdcY(place.baselinePx, heightPx), 0.0f,
                text, font);
}

}  // namespace

void Hud::draw(const GameRules& rules, const DeskState& desk, Overlays& overlays) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    drawBanner(rules, desk);
    drawThresholdNotice(desk);
    drawCardStrip(desk);
    overlays.drawPictures(rules.getGameOverAlpha());
    drawNotes(rules);

    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void Hud::drawBanner(const GameRules& rules, const DeskState& desk) {
    // Translucent blue on the left into faint yellow on the right.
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
    layout = layoutHud(width, height, fields, &hudTextWidth);
    for (int i = 0; i < kHudFieldCount; ++i) {
        drawAt(layout.place[i], layout.font, width, height, fields[i]);
    }
}

void Hud::drawThresholdNotice(const DeskState& desk) {
    thresholdPlace = {-1, -1};
    if (!thresholdNotice.isVisible(nowMs)) {
        return;
    }
    // At the bottom left, clear of the banner and the overlays' middle, as
    // far above the bottom as the banner's row is below the top.
    const int left = std::max(kHudGapPx, layout.place[kHudTracked].xPx);
    const int baseline = height - static_cast<int>(std::lround(0.05 * height));
    placeThresholdNotice(desk, left, baseline, width - kHudGapPx, layout.font);
}

void Hud::drawOverMenu(const DeskState& desk) {
    thresholdPlace = {-1, -1};
    if (!thresholdNotice.isVisible(nowMs)) {
        return;
    }
    // The menu picture (640 x 480 as designed) keeps x 16 to 320 at y 356
    // to 380 clear: below its table's near edge, above the last game's box.
    const int left = std::max(kHudGapPx, static_cast<int>(std::lround(0.025 * width)));
    const int baseline = static_cast<int>(std::lround(0.775 * height));
    placeThresholdNotice(desk, left, baseline, width / 2, hudBaseFont(width, height));
}

void Hud::placeThresholdNotice(const DeskState& desk, int left, int baseline, int right,
                               HudFont base) {
    char notice[32];
    formatThreshold(notice, desk.threshold);
    const char* const lines[1] = {notice};
    thresholdFont = fittingFont(base, left, right, lines, 1, &hudTextWidth);
    // Its descent stays inside the picture, whichever font fitted.
    const FontMetrics m = fontMetrics(thresholdFont);
    thresholdPlace = {left, std::min(baseline, height - m.descentPx - kHudGapPx)};
    drawAt(thresholdPlace, thresholdFont, width, height, notice);
}

}  // namespace quorvex
