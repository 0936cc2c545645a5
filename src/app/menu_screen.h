// The menu: its picture over the whole viewport, the last game's result and
// the best games of the game's speed beside it, and a line at the bottom
// when the best games could not be saved.
#pragma once

#include <memory>
#include <string>

#include "app/hud_layout.h"

namespace quorvex {

class GameRules;
class ScoreBoard;
class Texture;

// `text` as it fits in maxWidthPx drawn in `font`: whole when it fits, else
// its start and its end with "..." between (a failed save's reason ends in
// the system's words, which say most). Empty when not even "..." fits.
std::string shortenToWidth(const std::string& text, int maxWidthPx, HudFont font,
                           TextWidthFn widthOf);

// What the last draw wrote, for the tests: the two result lines (empty when
// none showed), the best games' rows under their heading, and the failed
// save's line as drawn (empty: none).
struct MenuShown {
    std::string survived;
    std::string score;
    int bestRows = 0;
    std::string saveError;
};

// Owns its picture, so it is never copied.
class MenuScreen {
  public:
    // The start of the line a failed save shows.
    static constexpr const char* kSaveFailedText = "Could not save the best games: ";

    MenuScreen();
    // The picture is a GL texture: the context must still be current here.
    ~MenuScreen();

    // Loads gui_bg2.bmp from imagesFolder (ending in '/') and says so on the
    // standard output ("Loading ... to textureID n"). Needs a GL context.
    void loadPicture(const std::string& imagesFolder);
    Texture* getPicture() const { return picture.get(); }
    // The best games listed, those played at `speed` (the game's --speed);
    // not owned (none: no list).
    void setScoreBoard(const ScoreBoard* board, double speed) {
        scores = board;
        gameSpeed = speed;
    }

    // The menu in a picture widthPx x heightPx (the viewport): its picture,
    // then the last result (`rules`' once a game has been played in this
    // run, else the last game in the list), the best games, and the failed
    // save's line. Leaves both GL matrices at the identity.
    void draw(const GameRules& rules, int widthPx, int heightPx) const;
    const MenuShown& getShown() const { return shown; }

  private:
    void drawBestGames(int lastGameRightPx, int widthPx, int heightPx) const;
    void drawSaveError(int widthPx, int heightPx) const;

    std::unique_ptr<Texture> picture;
    const ScoreBoard* scores = nullptr;
    double gameSpeed = 1.0;
    mutable MenuShown shown;
};

}  // namespace quorvex
