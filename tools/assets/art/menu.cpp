// The menu background fills the whole window. It is designed in a 640 x 480
// space and stretched onto the square texture, so on screen it has its shape.
// The game writes its two result lines in the 8 x 13 bitmap font at window
// heights 85 % and 90 % from the top, starting at 27.5 % of the width; the
// dark panel at the bottom keeps that area calm for the yellow text, and the
// best games right of them. Under the panel the game may write one line (a
// save that failed) on a band of its own; left of the strip under the table
// it writes the threshold after q, w or a.
#include <cmath>
#include <string>
#include <vector>

#include "pictures.h"

namespace quorvex::assets {
namespace {

constexpr double kScreenWidth = 640.0;
constexpr double kScreenHeight = 480.0;

// A small table in perspective, seen from the player's side: table
// coordinates in metres (x across, y up the table, z up) to picture points.
struct TableView {
    double centreX = 165.0;
    double nearY = 352.0;
    double farY = 170.0;
    double nearHalfWidth = 122.0;
    double depth(double y) const { return 1.0 / (1.0 + 1.3 * (y + 0.1) / 0.2); }
    double px(double x, double y) const { return centreX + x / 0.1 * nearHalfWidth * depth(y); }
    double py(double y, double z) const {
        const double s = depth(y);
        const double sFar = depth(0.1);
        const double floorY = farY + (nearY - farY) * (s - sFar) / (1.0 - sFar);
        return floorY - z / 0.1 * nearHalfWidth * s;
    }
    void moveTo(cairo_t* cr, double x, double y, double z) const {
        cairo_move_to(cr, px(x, y), py(y, z));
    }
    void lineTo(cairo_t* cr, double x, double y, double z) const {
        cairo_line_to(cr, px(x, y), py(y, z));
    }
};

void wall(cairo_t* cr, const TableView& v, double x0, double y0, double x1, double y1, Rgb colour) {
    const double h = 0.04;
    v.moveTo(cr, x0, y0, 0);
    v.lineTo(cr, x1, y1, 0);
    v.lineTo(cr, x1, y1, h);
    v.lineTo(cr, x0, y0, h);
    cairo_close_path(cr);
    setColour(cr, colour, 0.75);
    cairo_fill_preserve(cr);
    setColour(cr, {1, 1, 1}, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void bumper(cairo_t* cr, const TableView& v, double x, double y, Rgb colour) {
    const double cx = v.px(x, y);
    const double radius = 0.012 / 0.1 * v.nearHalfWidth * v.depth(y);
    const double bottom = v.py(y, 0);
    const double top = v.py(y, 0.022);
    const double squash = 0.45;
    cairo_save(cr);
    cairo_rectangle(cr, cx - radius, top, 2 * radius, bottom - top);
    cairo_save(cr);
    cairo_translate(cr, cx, bottom);
    cairo_scale(cr, 1, squash);
    cairo_arc(cr, 0, 0, radius, 0, 2 * kPi);
    cairo_restore(cr);
    setLinearGradient(cr, cx - radius, 0, cx + radius, 0,
                      {{0, {colour.r * 0.4, colour.g * 0.4, colour.b * 0.4}},
                       {0.35, {colour.r, colour.g, colour.b}},
                       {1, {colour.r * 0.3, colour.g * 0.3, colour.b * 0.3}}});
    cairo_fill(cr);
    cairo_translate(cr, cx, top);
    cairo_scale(cr, 1, squash);
    cairo_arc(cr, 0, 0, radius, 0, 2 * kPi);
    setColour(cr, {1.0, 0.95, 0.7});
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    setColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void flipper(cairo_t* cr, const TableView& v, double pivotX, double direction) {
    // Paddle from the pivot towards the middle, tilted down at rest.
    const double y = -0.065;
    const double tipX = pivotX + direction * 0.045;
    const double tipY = y - 0.012;
    v.moveTo(cr, pivotX, y + 0.007, 0.005);
    v.lineTo(cr, tipX, tipY + 0.002, 0.005);
    v.lineTo(cr, tipX, tipY - 0.002, 0.005);
    v.lineTo(cr, pivotX, y - 0.007, 0.005);
    cairo_close_path(cr);
    setColour(cr, {0.95, 0.15, 0.15});
    cairo_fill_preserve(cr);
    setColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void drawPlayfield(cairo_t* cr) {
    const TableView v;
    // Floor.
    v.moveTo(cr, -0.1, -0.1, 0);
    v.lineTo(cr, 0.1, -0.1, 0);
    v.lineTo(cr, 0.1, 0.1, 0);
    v.lineTo(cr, -0.1, 0.1, 0);
    cairo_close_path(cr);
    setLinearGradient(cr, 0, v.farY, 0, v.nearY,
                      {{0, {0.05, 0.12, 0.35}}, {1, {0.10, 0.30, 0.60}}});
    cairo_fill(cr);
    // Grid on the floor.
    cairo_set_line_width(cr, 0.8);
    setColour(cr, {0.5, 0.8, 1.0}, 0.35);
    for (int i = -4; i <= 4; ++i) {
        const double x = i * 0.025;
        v.moveTo(cr, x, -0.1, 0);
        v.lineTo(cr, x, 0.1, 0);
        v.moveTo(cr, -0.1, x, 0);
        v.lineTo(cr, 0.1, x, 0);
    }
    cairo_stroke(cr);
    // The printed table card in the middle of the floor.
    v.moveTo(cr, -0.04, -0.04, 0);
    v.lineTo(cr, 0.04, -0.04, 0);
    v.lineTo(cr, 0.04, 0.04, 0);
    v.lineTo(cr, -0.04, 0.04, 0);
    cairo_close_path(cr);
    setColour(cr, {1, 1, 1}, 0.25);
    cairo_fill(cr);
    // Guide lines.
    setColour(cr, {1, 0.1, 0.1});
    cairo_set_line_width(cr, 3);
    v.moveTo(cr, -0.04, -0.065, 0.002);
    v.lineTo(cr, -0.0965, -0.0006, 0.002);
    v.moveTo(cr, 0.04, -0.065, 0.002);
    v.lineTo(cr, 0.0965, -0.0006, 0.002);
    cairo_stroke(cr);
    // Far wall first, then the sides.
    wall(cr, v, -0.1, 0.1, 0.1, 0.1, {0.1, 0.6, 0.9});
    wall(cr, v, -0.1, -0.1, -0.1, 0.1, {0.1, 0.5, 0.8});
    wall(cr, v, 0.1, -0.1, 0.1, 0.1, {0.1, 0.5, 0.8});
    // Bumpers, far to near.
    bumper(cr, v, -0.03, 0.05, {1.0, 0.2, 0.6});
    bumper(cr, v, 0.03, 0.03, {0.2, 0.9, 0.4});
    bumper(cr, v, 0.03, 0.0, {1.0, 0.6, 0.1});
    flipper(cr, v, -0.08, 1.0);
    flipper(cr, v, 0.08, -1.0);
    // The ball.
    const double bx = v.px(-0.005, -0.02);
    const double by = v.py(-0.02, 0.009);
    const double br = 0.009 / 0.1 * v.nearHalfWidth * v.depth(-0.02);
    cairo_arc(cr, bx, by, br, 0, 2 * kPi);
    setRadialGradient(cr, bx - br / 3, by - br / 3, 1, bx, by, br,
                      {{0, {1, 1, 1}}, {1, {0.45, 0.5, 0.6}}});
    cairo_fill(cr);
}

// One row of the key list: its keys' caps side by side, then what they do.
struct KeyRow {
    std::vector<const char*> keys;
    const char* action;
};

// Rows of 20 pixels of the 640 x 480 screen from `top`, caps 17 high.
double drawKeyRows(cairo_t* cr, const std::vector<KeyRow>& rows, double left, double top) {
    const double rowStep = 20.0;
    const double capHeight = 17.0;
    double y = top;
    for (const KeyRow& row : rows) {
        double x = left;
        for (const char* key : row.keys) {
            // Wide caps for the named keys; an arrow is one character.
            int characters = 0;
            for (const char* c = key; *c != '\0'; ++c) {
                characters += (static_cast<unsigned char>(*c) & 0xc0) != 0x80 ? 1 : 0;
            }
            const double capWidth = characters > 1 ? 34.0 : 21.0;
            roundedRect(cr, x, y, capWidth, capHeight, 4);
            setLinearGradient(cr, 0, y, 0, y + capHeight,
                              {{0, {0.95, 0.95, 1.0}}, {1, {0.65, 0.68, 0.78}}});
            cairo_fill(cr);
            plainText(cr, key, x + capWidth / 2, y + 12.5, 12, {0.08, 0.08, 0.15}, true, 0.5);
            x += capWidth + 3.0;
        }
        plainText(cr, row.action, left + 52, y + 13, 14, {1, 1, 1}, false);
        y += rowStep;
    }
    return y;
}

void drawKeys(cairo_t* cr) {
    // Every key the game takes, between the subtitle and the last game's
    // panel. The left end of the strip below the table (x 16 to 320, y 356
    // to 380) stays clear: the game writes the threshold there after q, w
    // or a.
    const std::vector<KeyRow> keys = {
        {{"m"}, "start / stop a game"},
        {{"u", "i"}, "left / right flipper"},
        {{"p"}, "pause / go on"},
        {{"r"}, "ball back (costs a ball)"},
        {{"q", "w"}, "raise / lower threshold"},
        {{"a"}, "automatic threshold"},
        {{"F11"}, "fullscreen / window"},
        {{"Esc"}, "quit"},
    };
    const std::vector<KeyRow> deskKeys = {
        {{"\u2190", "\u2192"}, "held: a hand on a button card"},
        {{"l"}, "next room light"},
    };
    const double left = 338.0;
    const Rgb heading = {0.55, 0.85, 1.0};
    plainText(cr, "KEYS", left, 136, 15, heading, true);
    const double end = drawKeyRows(cr, keys, left, 141);
    plainText(cr, "ON THE VIRTUAL DESK", left, end + 12, 11, heading, true);
    drawKeyRows(cr, deskKeys, left, end + 16);
    plainText(cr, "Covering a button card also fires its flipper.", left, 372, 11.5,
              {0.7, 0.8, 0.95}, false);
}

}  // namespace

void drawMenuBackground(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / kScreenWidth, canvas.height() / kScreenHeight);

    setLinearGradient(
        cr, 0, 0, 0, kScreenHeight,
        {{0, {0.10, 0.04, 0.22}}, {0.6, {0.03, 0.05, 0.16}}, {1, {0.01, 0.02, 0.06}}});
    cairo_paint(cr);

    Random random(0x9e11);
    for (int i = 0; i < 90; ++i) {
        const double x = kScreenWidth * random.next();
        const double y = 370.0 * random.next();
        cairo_arc(cr, x, y, 0.5 + 1.2 * random.next(), 0, 2 * kPi);
        setColour(cr, {1, 1, 1}, 0.2 + 0.5 * random.next());
        cairo_fill(cr);
    }

    // Title.
    outlinedText(cr, "Quorvex", 320, 84, 74, {0, 0, 0}, {0.0, 0.7, 1.0}, 16);
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 74);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "Quorvex", &extents);
    cairo_move_to(cr, 320 - extents.x_advance / 2, 84);
    cairo_text_path(cr, "Quorvex");
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, {0.1, 0.02, 0.15});
    cairo_stroke_preserve(cr);
    setLinearGradient(cr, 0, 30, 0, 84, {{0, {1.0, 0.97, 0.6}}, {1, {1.0, 0.55, 0.05}}});
    cairo_fill(cr);
    cairo_restore(cr);
    plainText(cr, "augmented-reality pinball on your desk", 320, 114, 17, {0.6, 0.9, 1.0}, false,
              0.5);

    drawPlayfield(cr);
    drawKeys(cr);

    // Result panel: plain and dark where the game writes the last result.
    roundedRect(cr, 16, 384, 608, 82, 12);
    setColour(cr, {0.0, 0.0, 0.02});
    cairo_fill_preserve(cr);
    setColour(cr, {0.2, 0.6, 1.0}, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    plainText(cr, "LAST", 32, 420, 13, {0.45, 0.55, 0.75}, true);
    plainText(cr, "GAME", 32, 436, 13, {0.45, 0.55, 0.75}, true);
    cairo_restore(cr);
}

}  // namespace quorvex::assets
