// Bitmap text for the HUD and the menu (GLUT's fonts at the current raster
// position, in the current colour), and the picture's pixel places in the
// window coordinates they are drawn in.
#pragma once

#include "app/viewport.h"

namespace quorvex {

// From this picture height on, the card strip and the best games take
// larger fonts.
constexpr int kLargePictureHeightPx = 720;

// `text` from (x, y, z), x and y from -1 to 1 across the picture, in `font`.
void drawHudText(float x, float y, float z, const char* text, HudFont font);
// The text's width in pixels in `font` (a TextWidthFn).
int hudTextWidth(HudFont font, const char* text);
// The HUD's time format: "%010.3f" of the seconds.
void formatTime(char (&out)[30], float seconds);

// Window coordinates of a place given in pixels of a picture widthPx x
// heightPx: x from its left edge, y down from its top.
inline float pictureNdcX(int xPx, int widthPx) {
    return 2.0f * static_cast<float>(xPx) / static_cast<float>(widthPx) - 1.0f;
}
inline float pictureNdcY(int pxDown, int heightPx) {
    return 1.0f - 2.0f * static_cast<float>(pxDown) / static_cast<float>(heightPx);
}

}  // namespace quorvex
