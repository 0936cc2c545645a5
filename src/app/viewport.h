// Where the picture goes in a window of another shape: the largest rectangle
// of the picture's shape that fits, centred, with dark bars beside it
// (pillarbox) or above and below it (letterbox).
#pragma once

namespace quorvex {

// A rectangle of window pixels, x from the left and y from the bottom edge,
// as glViewport takes it.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

// The largest centred rectangle of pictureWidth : pictureHeight inside a
// window of windowWidth x windowHeight pixels. Sides are rounded to whole
// pixels and never below 1; sizes below 1 count as 1 (a minimised window).
Viewport fitViewport(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// The HUD's bitmap fonts, from small to large: Helvetica 10 for pictures
// drawn smaller than designed, the designed 8 x 13 font, and larger ones for
// pictures drawn much larger than designed, so that the text keeps about its
// size relative to the picture.
enum class HudFont { Helvetica10, Designed8x13, Helvetica18, TimesRoman24 };

// The font for a picture drawn heightPx high (the designed picture is 480
// high): the designed one below 1.5 times that, Helvetica 18 from 1.5 times,
// Times Roman 24 from twice.
HudFont hudFontFor(int heightPx);

}  // namespace quorvex
