// What the scene adds for the player beyond the designed HUD: the strip of
// cards the camera sees, the table card's hint, "Paused", "New record!", and
// the menu's best games. All drawn in the picture's own coordinates (x and y
// from -1 to 1), unlit and untextured.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/desk_state.h"
#include "app/scene.h"
#include "app/score_board.h"

namespace quorvex {

namespace {

constexpr std::size_t kBestGamesShown = 5;
// From this picture height on, the strip and the best games take larger fonts.
constexpr int kLargePictureHeightPx = 720;

// Box and name colours (RGBA) of each CardLight.
struct LightColours {
    float box[4];
    float name[3];
};
constexpr LightColours kLightColours[] = {
    {{0.15f, 0.15f, 0.15f, 0.6f}, {0.65f, 0.65f, 0.65f}},  // Unseen: dim grey
    {{0.1f, 0.65f, 0.2f, 0.85f}, {1.0f, 1.0f, 1.0f}},      // Seen: green
    {{1.0f, 0.55f, 0.0f, 0.9f}, {1.0f, 1.0f, 1.0f}},       // Pressed: orange
};

float ndcX(int xPx, int widthPx) {
    return 2.0f * static_cast<float>(xPx) / static_cast<float>(widthPx) - 1.0f;
}
float ndcY(int pxDown, int heightPx) {
    return 1.0f - 2.0f * static_cast<float>(pxDown) / static_cast<float>(heightPx);
}

// A text centred across the picture at pxDown, on a dark band so that it
// reads over any camera picture.
void centredNote(const char* text, HudFont font, int pxDown, int widthPx, int heightPx,
                 const float colour[3]) {
    const int textWidth = Scene::textWidth(font, text);
    const FontMetrics m = fontMetrics(font);
    const int left = std::max(0, (widthPx - textWidth) / 2);
    glColor4f(0.0f, 0.0f, 0.0f, 0.55f);
    glRectf(ndcX(left - kHudGapPx, widthPx), ndcY(pxDown + m.descentPx + kHudGapPx, heightPx),
            ndcX(left + textWidth + kHudGapPx, widthPx),
            ndcY(pxDown - m.ascentPx - kHudGapPx, heightPx));
    glColor3fv(colour);
    Scene::drawTextInFont(ndcX(left, widthPx), ndcY(pxDown, heightPx), 0.0f, text, font);
}

// The notes and the strip are drawn without lighting or texture; the game's
// state comes back after them.
class PlainDrawing {
  public:
    PlainDrawing() {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
    }
    ~PlainDrawing() { glPopAttrib(); }
    PlainDrawing(const PlainDrawing&) = delete;
    PlainDrawing& operator=(const PlainDrawing&) = delete;
};

}  // namespace

void Scene::drawCardStrip(const DeskState& desk) {
    const PlainDrawing plain;
    // Small beside the banner's texts; larger in a large picture.
    const HudFont font =
        height < kLargePictureHeightPx ? HudFont::Helvetica10 : hudBaseFont(width, height);
    cardStrip = layoutCardStrip(width, height, font, &Scene::textWidth);
    cardStripLights = desk.lights;
    for (int i = 0; i < kGameCardCount; ++i) {
        const CardBox& box = cardStrip.box[i];
        const LightColours& colours = kLightColours[static_cast<int>(cardStripLights.light[i])];
        glColor4fv(colours.box);
        glRectf(ndcX(box.xPx, width), ndcY(box.yPx + box.heightPx, height),
                ndcX(box.xPx + box.widthPx, width), ndcY(box.yPx, height));
        glColor3fv(colours.name);
        drawTextInFont(ndcX(box.name.xPx, width), ndcY(box.name.baselinePx, height), 0.0f,
                       kGameCards[i].name, cardStrip.font);
    }
}

void Scene::drawGameNotes(const GameRules& rules) {
    const PlainDrawing plain;
    const float yellow[3] = {1.0f, 1.0f, 0.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const HudFont large = HudFont::TimesRoman24;
    if (rules.isPaused()) {
        centredNote("Paused", large, height / 2, width, height, white);
    }
    if (tableHintShown && !rules.isGameOver()) {
        // A third of the way down: clear of the banner, the strip and the
        // good-luck picture's middle.
        const char* const lines[1] = {kTableHintText};
        const HudFont font = fittingFont(hudBaseFont(width, height), kHudGapPx, width - kHudGapPx,
                                         lines, 1, &Scene::textWidth);
        centredNote(kTableHintText, font, height / 3, width, height, yellow);
    }
    if (rules.isGameOver() && rules.isNewRecord()) {
        centredNote("New record!", large, height * 7 / 10, width, height, yellow);
    }
}

void Scene::drawBestGames(int lastGameRightPx) {
    if (scores == nullptr || scores->size() == 0) {
        return;
    }
    // In the menu picture's "last game" box, right of the last result; one
    // row every 2.5 % of the picture's height.
    const HudFont font = height < kLargePictureHeightPx ? HudFont::Helvetica10
                         : height < 960                 ? HudFont::Helvetica18
                                                        : HudFont::TimesRoman24;
    const int rowPx = std::max(12, static_cast<int>(std::lround(0.025 * height)));
    const int left =
        std::max(static_cast<int>(std::lround(0.74 * width)), lastGameRightPx + 4 * kHudGapPx);
    int baseline = static_cast<int>(std::lround(0.825 * height));
    glColor3f(1.0f, 1.0f, 0.0f);
    drawTextInFont(ndcX(left, width), ndcY(baseline, height), 0.0f, "Best games", font);
    int rank = 1;
    for (const GameResult& result : scores->best(kBestGamesShown)) {
        char line[64];
        std::snprintf(line, sizeof line, "%d. %d hit%s, %.1f s", rank, result.score,
                      result.score == 1 ? "" : "s", result.seconds);
        baseline += rowPx;
        drawTextInFont(ndcX(left, width), ndcY(baseline, height), 0.0f, line, font);
        ++rank;
    }
}

}  // namespace quorvex
