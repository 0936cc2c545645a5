// A full-window picture drawn over the game that fades by 0.05 per draw.
#pragma once

#include <string>

#include "render/texture.h"

namespace quorvex {

class OverlayPicture {
  public:
    // Loads the picture quietly (a missing one draws as a plain quad); needs
    // a current GL context, as does the destructor, which deletes it.
    explicit OverlayPicture(const std::string& file);

    void drawOverlay();  // draws at the current alpha, then fades
    // Draws at `opacity`, leaving the picture's own alpha as it is.
    void drawOverlayAt(float opacity) const;
    float getAlpha() const { return alpha; }
    void setAlpha(float value) { alpha = value; }
    // Draws made at alpha 0 since the count was reset.
    int getFadeCount() const { return fadeCount; }
    void resetFadeCount() { fadeCount = 0; }
    unsigned getTextureId() const { return texture.getId(); }

  private:
    Texture texture;
    float alpha = 1.0f;
    float overlayFadeStep = 0.05f;
    int fadeCount = 0;
};

}  // namespace quorvex
