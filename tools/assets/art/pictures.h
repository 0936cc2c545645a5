// The game's seven pictures. Each draws onto a canvas of the size the game
// uses it at; main.cpp saves them as BMP files.
#pragma once

#include <string>

#include "canvas.h"

namespace quorvex::assets {

void drawMenuBackground(Canvas& canvas);  // gui_bg2.bmp, 512 x 512
void drawGoodLuck(Canvas& canvas);        // goodluck.bmp, 512 x 512
void drawGameOver(Canvas& canvas);        // gameover.bmp, 512 x 512
void drawTableFrame(Canvas& canvas);      // windows.bmp, 256 x 256: floor and walls
void drawFlipperPaddle(Canvas& canvas);   // panel.bmp, 256 x 256
void drawBumperTube(Canvas& canvas);      // bumper.bmp, 256 x 256
void drawBallSurface(Canvas& canvas);     // ball.bmp, 256 x 256: marble, wraps around

// The desktop icon, size x size pixels with transparency, as a PNG file.
// Throws std::runtime_error.
void writeIcon(int size, const std::string& path);

}  // namespace quorvex::assets
