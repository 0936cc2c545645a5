// The two overlays cover the window from the bottom edge up to the banner
// (640 x 432 pixels of a 640 x 480 window) and are drawn over the camera
// picture at a fading opacity. They are designed in that 640 x 432 space and
// stretched onto the square texture, so the letters keep their shape on screen.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace quorvex::assets {
namespace {

constexpr double kScreenWidth = 640.0;
constexpr double kScreenHeight = 432.0;

struct OverlayStyle {
    Rgb centre;   // background glow in the middle
    Rgb edge;     // background at the corners
    Rgb bandTop;  // the banner behind the words
    Rgb bandBottom;
    Rgb rim;      // the banner's border
    Rgb textTop;  // the words' fill, top to bottom
    Rgb textBottom;
    const char* words;
    const char* line;  // a smaller line under the banner
    uint32_t seed;
};

void drawOverlay(Canvas& canvas, const OverlayStyle& style) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / kScreenWidth, canvas.height() / kScreenHeight);

    setRadialGradient(cr, 320, 216, 20, 320, 216, 420,
                      {{0, {style.centre.r, style.centre.g, style.centre.b}},
                       {1, {style.edge.r, style.edge.g, style.edge.b}}});
    cairo_paint(cr);

    // Rays from the centre.
    for (int i = 0; i < 24; ++i) {
        const double a0 = i * kPi / 12.0;
        const double a1 = a0 + kPi / 36.0;
        cairo_move_to(cr, 320, 216);
        cairo_line_to(cr, 320 + 700 * std::cos(a0), 216 + 700 * std::sin(a0));
        cairo_line_to(cr, 320 + 700 * std::cos(a1), 216 + 700 * std::sin(a1));
        cairo_close_path(cr);
    }
    setColour(cr, {1, 1, 1}, 0.05);
    cairo_fill(cr);

    Random random(style.seed);
    for (int i = 0; i < 40; ++i) {
        const double x = 20 + 600 * random.next();
        const double y = 15 + 400 * random.next();
        if (y > 112 && y < 396) {
            continue;  // keep the banner and the line under it clear
        }
        star(cr, x, y, 4 + 7 * random.next(), 2 + 2 * random.next());
        setColour(cr, style.textTop, 0.35 + 0.4 * random.next());
        cairo_fill(cr);
    }

    // Banner.
    roundedRect(cr, 30, 128, 580, 176, 26);
    setLinearGradient(cr, 0, 128, 0, 304,
                      {{0, {style.bandTop.r, style.bandTop.g, style.bandTop.b}},
                       {1, {style.bandBottom.r, style.bandBottom.g, style.bandBottom.b}}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 6);
    setColour(cr, style.rim);
    cairo_stroke(cr);

    // The words, as large as fit inside the banner: shadow, thick dark
    // outline, then a two-colour fill.
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, style.words, &extents);
    const double fontSize = std::min(100.0, 100.0 * 510.0 / extents.x_advance);
    outlinedText(cr, style.words, 326, 256, fontSize, {0, 0, 0}, {0, 0, 0}, 14);
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents(cr, style.words, &extents);
    cairo_move_to(cr, 320 - extents.x_advance / 2.0, 250);
    cairo_text_path(cr, style.words);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 10);
    setColour(cr, {0.05, 0.03, 0.08});
    cairo_stroke_preserve(cr);
    setLinearGradient(cr, 0, 170, 0, 250,
                      {{0, {style.textTop.r, style.textTop.g, style.textTop.b}},
                       {1, {style.textBottom.r, style.textBottom.g, style.textBottom.b}}});
    cairo_fill(cr);
    cairo_restore(cr);

    outlinedText(cr, style.line, 320, 372, 28, {1, 1, 1}, {0, 0, 0}, 6);
    cairo_restore(cr);
}

}  // namespace

void drawGoodLuck(Canvas& canvas) {
    drawOverlay(canvas, {{0.05, 0.30, 0.50},
                         {0.01, 0.03, 0.10},
                         {0.10, 0.55, 0.85},
                         {0.02, 0.22, 0.50},
                         {1.0, 1.0, 1.0},
                         {1.0, 1.0, 0.85},
                         {1.0, 0.80, 0.10},
                         "Good luck!",
                         "Three balls. Keep them on the table!",
                         0x600d});
}

void drawGameOver(Canvas& canvas) {
    drawOverlay(canvas, {{0.45, 0.04, 0.06},
                         {0.05, 0.0, 0.02},
                         {0.55, 0.05, 0.10},
                         {0.25, 0.0, 0.05},
                         {1.0, 0.75, 0.2},
                         {1.0, 0.95, 0.6},
                         {1.0, 0.45, 0.05},
                         "Game Over",
                         "Back to the menu in a moment",
                         0x0fe4});
}

}  // namespace quorvex::assets
