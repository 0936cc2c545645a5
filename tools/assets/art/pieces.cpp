// Textures of the table pieces. How each one is laid on its piece:
// - table frame: the floor shows the picture upright (top row at the far
//   wall); each wall shows the whole picture turned, its left column along the
//   wall's top edge and its right column along the floor. The frame is drawn
//   at 40 % opacity, so the colours are strong.
// - flipper paddle: s runs from the back (0) to the tip (1), t across; the
//   pivot sits at (0.2, 0.5).
// - bumper tube: s runs once around the tube (the picture wraps left to
//   right), the top row is the tube's bottom edge.
// - ball: s is the longitude (wraps), t the latitude from pole to pole.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace quorvex::assets {
namespace {

void chevron(cairo_t* cr, double x, double y, double size) {
    cairo_move_to(cr, x - size, y + size * 0.6);
    cairo_line_to(cr, x, y - size * 0.4);
    cairo_line_to(cr, x + size, y + size * 0.6);
}

// Smooth value noise on a 3-D lattice, seamless on the sphere because it is
// sampled at 3-D points.
double lattice(int x, int y, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffff) / 65535.0;
}

double valueNoise(double x, double y, double z) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const int iz = static_cast<int>(std::floor(z));
    auto fade = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double fx = fade(x - ix);
    const double fy = fade(y - iy);
    const double fz = fade(z - iz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double corners[2][2];
    for (int dz = 0; dz < 2; ++dz) {
        for (int dy = 0; dy < 2; ++dy) {
            corners[dz][dy] =
                lerp(lattice(ix, iy + dy, iz + dz), lattice(ix + 1, iy + dy, iz + dz), fx);
        }
    }
    return lerp(lerp(corners[0][0], corners[0][1], fy), lerp(corners[1][0], corners[1][1], fy), fz);
}

double turbulence(double x, double y, double z) {
    double sum = 0.0;
    double scale = 1.0;
    for (int octave = 0; octave < 3; ++octave) {
        sum += (valueNoise(x * scale, y * scale, z * scale) - 0.5) / scale;
        scale *= 2.0;
    }
    return sum;
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

void drawTableFrame(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double size = canvas.width();
    setLinearGradient(cr, 0, 0, 0, size, {{0, {0.05, 0.10, 0.55}}, {1, {0.10, 0.35, 0.85}}});
    cairo_paint(cr);

    // Diamond lattice.
    cairo_set_line_width(cr, 1.5);
    setColour(cr, {0.5, 0.9, 1.0}, 0.45);
    for (int i = -8; i <= 8; ++i) {
        cairo_move_to(cr, i * 32.0, 0);
        cairo_line_to(cr, i * 32.0 + size, size);
        cairo_move_to(cr, i * 32.0 + size, 0);
        cairo_line_to(cr, i * 32.0, size);
    }
    cairo_stroke(cr);

    // Lane arrows pointing up the table, towards the far wall.
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (double x : {64.0, 192.0}) {
        for (int k = 0; k < 3; ++k) {
            chevron(cr, x, 150.0 - k * 22.0, 14.0);
            setColour(cr, {1.0, 0.85, 0.1}, 0.5 + 0.2 * k);
            cairo_stroke(cr);
        }
    }
    // Centre star.
    star(cr, 128, 128, 40, 17);
    setColour(cr, {1.0, 0.3, 0.7});
    cairo_fill_preserve(cr);
    setColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    plainText(cr, "Quorvex", 128, 215, 26, {1, 1, 1}, true, 0.5);

    // Rails round the edge: they become the walls' top and bottom trim.
    cairo_set_line_width(cr, 12);
    setColour(cr, {1.0, 0.85, 0.1});
    cairo_rectangle(cr, 6, 6, size - 12, size - 12);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 4);
    setColour(cr, {1.0, 0.2, 0.3});
    cairo_rectangle(cr, 16, 16, size - 32, size - 32);
    cairo_stroke(cr);
}

void drawFlipperPaddle(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const double h = canvas.height();
    setLinearGradient(cr, 0, 0, 0, h,
                      {{0, {0.55, 0.02, 0.05}},
                       {0.45, {1.0, 0.25, 0.2}},
                       {0.55, {1.0, 0.35, 0.3}},
                       {1, {0.55, 0.02, 0.05}}});
    cairo_paint(cr);
    // White rubber along both long edges.
    setColour(cr, {0.97, 0.97, 0.92});
    cairo_rectangle(cr, 0, 0, w, 22);
    cairo_rectangle(cr, 0, h - 22, w, 22);
    cairo_fill(cr);
    // Yellow chevrons pointing to the tip.
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setColour(cr, {1.0, 0.85, 0.1});
    for (double x : {110.0, 150.0, 190.0, 230.0}) {
        cairo_move_to(cr, x - 18, 80);
        cairo_line_to(cr, x, 128);
        cairo_line_to(cr, x - 18, 176);
    }
    cairo_stroke(cr);
    // Pivot cap at (0.2, 0.5): round on the paddle, so narrow in s.
    cairo_save(cr);
    cairo_translate(cr, 0.2 * w, 0.5 * h);
    cairo_scale(cr, 0.4, 1.0);
    cairo_arc(cr, 0, 0, 52, 0, 2 * kPi);
    cairo_restore(cr);
    setRadialGradient(cr, 0.18 * w, 0.45 * h, 4, 0.2 * w, 0.5 * h, 55,
                      {{0, {1, 1, 1}}, {1, {0.45, 0.48, 0.55}}});
    cairo_fill(cr);
}

void drawBumperTube(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width();
    const double h = canvas.height();
    // Bands from the bottom edge (top row) to the top edge (bottom row);
    // vertical gradients only, so the picture wraps without a seam.
    const std::vector<ColourStop> stops = {
        {0.00, {0.20, 0.95, 1.00}}, {0.14, {0.10, 0.60, 0.90}},  // glowing cyan base
        {0.15, {0.85, 0.88, 0.95}}, {0.22, {0.45, 0.48, 0.55}},  // chrome ring
        {0.23, {0.75, 0.05, 0.45}}, {0.50, {1.00, 0.25, 0.65}},  // glowing band
        {0.77, {0.75, 0.05, 0.45}}, {0.78, {0.45, 0.48, 0.55}},  // chrome ring
        {0.85, {0.90, 0.92, 0.98}}, {0.86, {1.00, 0.90, 0.30}},  // bright lip
        {1.00, {1.00, 0.70, 0.10}},
    };
    setLinearGradient(cr, 0, 0, 0, h, stops);
    cairo_paint(cr);
    // Eight stars round the tube, whole within their own eighth of the width.
    const int count = 8;
    const double period = w / count;
    for (int i = 0; i < count; ++i) {
        star(cr, period * (i + 0.5), 0.5 * h, 13, 5.5);
    }
    setColour(cr, {1.0, 1.0, 0.8});
    cairo_fill(cr);
}

void drawBallSurface(Canvas& canvas) {
    canvas.flush();
    const Rgb ivory{0.96, 0.94, 0.88};
    const Rgb blue{0.08, 0.20, 0.65};
    const Rgb red{0.80, 0.08, 0.10};
    for (int row = 0; row < canvas.height(); ++row) {
        const double latitude = ((row + 0.5) / canvas.height() - 0.5) * kPi;
        for (int column = 0; column < canvas.width(); ++column) {
            const double longitude = 2.0 * kPi * (column + 0.5) / canvas.width();
            const double x = std::sin(longitude) * std::cos(latitude);
            const double y = std::cos(longitude) * std::cos(latitude);
            const double z = std::sin(latitude);
            // Marble veins: bands along a tilted axis, bent by turbulence.
            const double warp = 1.0 * turbulence(1.5 * x + 7.1, 1.5 * y + 3.3, 1.5 * z + 5.9);
            const double veins = std::sin(5.0 * (0.7 * x + 0.5 * y + 0.5 * z) + 3.0 * warp);
            const double vein = std::pow(1.0 - std::fabs(veins), 2.5);
            const double blotch = valueNoise(3.0 * x + 11.0, 3.0 * y, 3.0 * z - 4.0);
            Rgb colour = mix(ivory, blue, std::clamp(vein * 1.1, 0.0, 1.0));
            if (blotch > 0.72) {
                colour = mix(colour, red, std::clamp((blotch - 0.72) * 6.0, 0.0, 0.85));
            }
            canvas.setPixel(column, row, colour);
        }
    }
}

}  // namespace quorvex::assets
