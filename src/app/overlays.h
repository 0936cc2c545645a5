// What lies over the whole game picture for a while: the fade from black that
// starts a game, the good-luck picture fading out, and the game-over picture
// at the rules' blink.
#pragma once

#include <memory>
#include <string>

namespace quorvex {

class OverlayPicture;

class Overlays {
  public:
    // The mask's alpha steps down by this each frame of the fade.
    static constexpr float kFadeStep = 0.1f;

    Overlays();
    // The pictures are GL textures: the context must still be current here.
    ~Overlays();
    Overlays(const Overlays&) = delete;
    Overlays& operator=(const Overlays&) = delete;

    // Loads goodluck.bmp and gameover.bmp from imagesFolder (ending in '/'),
    // in that order; the game-over picture starts hidden. Needs a GL context.
    void loadPictures(const std::string& imagesFolder);

    // A game starts: the picture fades in from black over ten frames.
    void startFade() { fadeLevel = 1.0f; }
    bool isFading() const { return fadeLevel != 0.0f; }
    // The level the next frame of the fade masks with, and the alpha of the
    // mask drawn last.
    float getFadeLevel() const { return fadeLevel; }
    float getMaskAlpha() const { return maskAlpha; }
    // One frame of the fade: a black mask at the current level over the
    // picture, then the level a step lower (down to 0).
    void drawFadeMask();

    // Over the game's picture, in window coordinates: the good-luck picture
    // while it fades out (it fades once, in the first game), then the
    // game-over picture at gameOverAlpha. Nothing for a picture not loaded.
    void drawPictures(float gameOverAlpha);
    OverlayPicture* getGoodLuck() const { return goodLuck.get(); }
    OverlayPicture* getGameOver() const { return gameOver.get(); }

  private:
    float fadeLevel = 0.0f;
    float maskAlpha = 0.0f;
    std::unique_ptr<OverlayPicture> goodLuck;
    std::unique_ptr<OverlayPicture> gameOver;
};

}  // namespace quorvex
