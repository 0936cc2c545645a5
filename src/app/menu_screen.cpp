#include "app/menu_screen.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_rules.h"
#include "app/hud_layout.h"
#include "app/hud_text.h"
#include "app/score_board.h"
#include "render/texture.h"

namespace quorvex {

namespace {

constexpr std::size_t kBestGamesShown = 5;
// Texts are formatted into stack buffers: nothing is allocated per frame.
constexpr size_t kTextBufferSize = 96;

}  // namespace

MenuScreen::MenuScreen() = default;

MenuScreen::~MenuScreen() = default;

void MenuScreen::loadPicture(const std::string& imagesFolder) {
    const std::string file = imagesFolder + "gui_bg2.bmp";
    picture = std::make_unique<Texture>(file, Texture::Said::Loading);
}

void MenuScreen::draw(const GameRules& rules, int width, int height) const {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture ? picture->getId() : 0u);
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
        drawBestGames(0, width, height);  // from the runs before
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
        fittingFont(hudBaseFont(width, height), designedLeft, width, lines, 2, &hudTextWidth);
    const int widest = std::max(hudTextWidth(font, survived), hudTextWidth(font, score));
    const int left = std::max(0, std::min(designedLeft, width - widest));
    const float x = pictureNdcX(left, width);
    glColor3f(1.0f, 1.0f, 0.0f);
    drawHudText(x, -0.7f, 0.0f, survived, font);
    drawHudText(x, -0.8f, 0.0f, score, font);
    drawBestGames(left + widest, width, height);
}

void MenuScreen::drawBestGames(int lastGameRightPx, int width, int height) const {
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
    drawHudText(pictureNdcX(left, width), pictureNdcY(baseline, height), 0.0f, "Best games", font);
    int rank = 1;
    for (const GameResult& result : scores->best(kBestGamesShown)) {
        char line[64];
        std::snprintf(line, sizeof line, "%d. %d hit%s, %.1f s", rank, result.score,
                      result.score == 1 ? "" : "s", result.seconds);
        baseline += rowPx;
        drawHudText(pictureNdcX(left, width), pictureNdcY(baseline, height), 0.0f, line, font);
        ++rank;
    }
}

}  // namespace quorvex
