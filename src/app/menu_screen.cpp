#include "app/menu_screen.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_rules.h"
#include "app/hud_text.h"
#include "app/score_board.h"
#include "render/texture.h"

namespace quorvex {

namespace {

constexpr std::size_t kBestGamesShown = 5;
static_assert(kBestGamesShown <= kBestGamesKept, "the list keeps the games the menu shows");
// Texts are formatted into stack buffers where they can be.
constexpr size_t kTextBufferSize = 96;

// The best games' and the failed save's font: small in a small picture,
// larger in a large one.
HudFont listFont(int height) {
    return height < kLargePictureHeightPx ? HudFont::Helvetica10
           : height < 960                 ? HudFont::Helvetica18
                                          : HudFont::TimesRoman24;
}

}  // namespace

std::string shortenToWidth(const std::string& text, int maxWidthPx, HudFont font,
                           TextWidthFn widthOf) {
    if (widthOf(font, text.c_str()) <= maxWidthPx) {
        return text;
    }
    // Fewer characters kept never make the line wider: the most that fit
    // are found by halving.
    const auto shortened = [&text](std::size_t kept) {
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept - head;
        return text.substr(0, head) + "..." + text.substr(text.size() - tail);
    };
    std::size_t fits = 0;
    std::size_t over = text.size();
    if (widthOf(font, shortened(0).c_str()) > maxWidthPx) {
        return std::string();
    }
    while (over - fits > 1) {
        const std::size_t middle = (fits + over) / 2;
        if (widthOf(font, shortened(middle).c_str()) <= maxWidthPx) {
            fits = middle;
        } else {
            over = middle;
        }
    }
    return shortened(fits);
}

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

    shown = MenuShown{};
    drawSaveError(width, height);
    // This run's last game; before one, the last game in the list (an
    // earlier run's, or another game's running beside this one).
    const GameResult* listed = scores != nullptr ? scores->lastGame() : nullptr;
    if (!rules.hasResult() && listed == nullptr) {
        drawBestGames(0, width, height);
        return;
    }
    const float seconds =
        rules.hasResult() ? rules.getTimePassed() : static_cast<float>(listed->seconds);
    const int hits = rules.hasResult() ? rules.getScore() : listed->score;
    char time[30];
    formatTime(time, seconds);
    char survived[kTextBufferSize];
    char score[kTextBufferSize];
    std::snprintf(survived, sizeof survived, "You survived %s seconds", time);
    std::snprintf(score, sizeof score, "Your last score was: %d bumper hits", hits);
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
    shown.survived = survived;
    shown.score = score;
    drawBestGames(left + widest, width, height);
}

void MenuScreen::drawBestGames(int lastGameRightPx, int width, int height) const {
    if (scores == nullptr) {
        return;
    }
    const std::vector<GameResult> games = scores->best(kBestGamesShown, gameSpeed);
    if (games.empty()) {
        return;
    }
    // In the menu picture's "last game" box, right of the last result; one
    // row every 2.5 % of the picture's height.
    const HudFont font = listFont(height);
    const int rowPx = std::max(12, static_cast<int>(std::lround(0.025 * height)));
    const int left =
        std::max(static_cast<int>(std::lround(0.74 * width)), lastGameRightPx + 4 * kHudGapPx);
    int baseline = static_cast<int>(std::lround(0.825 * height));
    // Games of another speed are ranked among their own.
    char heading[kTextBufferSize] = "Best games";
    if (!sameSpeed(gameSpeed, 1.0)) {
        std::snprintf(heading, sizeof heading, "Best games at speed %g", roundedSpeed(gameSpeed));
    }
    glColor3f(1.0f, 1.0f, 0.0f);
    drawHudText(pictureNdcX(left, width), pictureNdcY(baseline, height), 0.0f, heading, font);
    int rank = 1;
    for (const GameResult& result : games) {
        char line[64];
        std::snprintf(line, sizeof line, "%d. %d hit%s, %.1f s", rank, result.score,
                      result.score == 1 ? "" : "s", result.seconds);
        baseline += rowPx;
        drawHudText(pictureNdcX(left, width), pictureNdcY(baseline, height), 0.0f, line, font);
        ++rank;
    }
    shown.bestRows = rank - 1;
}

void MenuScreen::drawSaveError(int width, int height) const {
    if (scores == nullptr || scores->lastSaveError().empty()) {
        return;
    }
    // One line along the picture's bottom edge, under the last game's box,
    // on a black band so that it reads over whatever the picture holds there
    // (the menu draws without blending).
    const HudFont font = listFont(height);
    const FontMetrics m = fontMetrics(font);
    const std::string line = shortenToWidth(kSaveFailedText + scores->lastSaveError(),
                                            width - 2 * kHudGapPx, font, &hudTextWidth);
    const int baseline = height - m.descentPx - 1;
    glColor3f(0.0f, 0.0f, 0.0f);
    glRectf(-1.0f, -1.0f, 1.0f, pictureNdcY(baseline - m.ascentPx - 1, height));
    glColor3f(1.0f, 0.55f, 0.25f);
    drawHudText(pictureNdcX(kHudGapPx, width), pictureNdcY(baseline, height), 0.0f, line.c_str(),
                font);
    shown.saveError = line;
}

}  // namespace quorvex
