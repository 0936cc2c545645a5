// quorvex-art: draws the game's seven pictures as 24-bit BMP files.
//
//   quorvex-art OUTPUT_DIR
//
// writes gui_bg2.bmp, goodluck.bmp, gameover.bmp (512 x 512) and windows.bmp,
// panel.bmp, bumper.bmp, ball.bmp (256 x 256) into OUTPUT_DIR. Text uses the
// DejaVu Sans font (Debian's fonts-dejavu-core). To rewrite data/images/ and
// everything else generated: tools/assets/regenerate
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <iostream>

#include "pictures.h"

int main(int argc, char** argv) {
    using namespace quorvex::assets;
    if (argc != 2) {
        std::cerr << "usage: quorvex-art OUTPUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* file;
        int size;
        void (*draw)(Canvas&);
    } pictures[] = {
        {"gui_bg2.bmp", 512, drawMenuBackground}, {"goodluck.bmp", 512, drawGoodLuck},
        {"gameover.bmp", 512, drawGameOver},      {"windows.bmp", 256, drawTableFrame},
        {"panel.bmp", 256, drawFlipperPaddle},    {"bumper.bmp", 256, drawBumperTube},
        {"ball.bmp", 256, drawBallSurface},
    };
    int status = 0;
    try {
        for (const auto& picture : pictures) {
            Canvas canvas(picture.size, picture.size);
            picture.draw(canvas);
            canvas.saveBmp(dir + "/" + picture.file);
        }
    } catch (const std::exception& error) {
        std::cerr << "quorvex-art: " << error.what() << "\n";
        status = 1;
    }
    cairo_debug_reset_static_data();  // a clean exit for leak checkers
    FcFini();
    return status;
}
