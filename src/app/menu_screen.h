// The menu: its picture over the whole viewport, the last game's result and
// the best games beside it.
#pragma once

#include <memory>
#include <string>

namespace quorvex {

class GameRules;
class ScoreBoard;
class Texture;

// Owns its picture, so it is never copied.
class MenuScreen {
  public:
    MenuScreen();
    // The picture is a GL texture: the context must still be current here.
    ~MenuScreen();

    // Loads gui_bg2.bmp from imagesFolder (ending in '/') and says so on the
    // standard output ("Loading ... to textureID n"). Needs a GL context.
    void loadPicture(const std::string& imagesFolder);
    Texture* getPicture() const { return picture.get(); }
    // The best games listed; not owned (none: no list).
    void setScoreBoard(const ScoreBoard* board) { scores = board; }

    // The menu in a picture widthPx x heightPx (the viewport): its picture,
    // then, once a game has been played, `rules`' last result, and the best
    // games. Leaves both GL matrices at the identity.
    void draw(const GameRules& rules, int widthPx, int heightPx) const;

  private:
    void drawBestGames(int lastGameRightPx, int widthPx, int heightPx) const;

    std::unique_ptr<Texture> picture;
    const ScoreBoard* scores = nullptr;
};

}  // namespace quorvex
