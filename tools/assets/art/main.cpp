// quorvex-art: draws the game's seven pictures as 24-bit BMP files.
//
//   quorvex-art OUTPUT_DIR
//
// writes gui_bg2.bmp, goodluck.bmp, gameover.bmp (512 x 512) and windows.bmp,
// panel.bmp, bumper.bmp, ball.bmp (256 x 256) into OUTPUT_DIR. Text uses the
// DejaVu Sans font (Debian's fonts-dejavu-core). To rewrite data/images/ and
// everything else generated: tools/assets/regenerate
//
//   quorvex-art --icons OUTPUT_DIR
//
// writes the desktop icon as OUTPUT_DIR/NxN/apps/quorvex.png (the hicolor
// theme's layout) for each size in kIconSizes.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "pictures.h"

namespace {

// Sizes of the desktop icon, in pixels; menus pick the nearest.
constexpr int kIconSizes[] = {48, 128, 256};

int writeIcons(const std::string& dir) {
    try {
        for (const int size : kIconSizes) {
            const std::string folder =
                dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
            std::filesystem::create_directories(folder);
            quorvex::assets::writeIcon(size, folder + "/quorvex.png");
        }
    } catch (const std::exception& error) {
        std::cerr << "quorvex-art: " << error.what() << "\n";
        return 1;
    }
    cairo_debug_reset_static_data();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvex::assets;
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        return writeIcons(argv[2]);
    }
    if (argc != 2) {
        std::cerr << "usage: quorvex-art OUTPUT_DIR | --icons OUTPUT_DIR\n";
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
