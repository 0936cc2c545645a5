// The game's icon for the desktop's menu: a printed marker card seen at a
// slant, with a small pinball table standing on it (a blue floor, a silver
// ball, two red flippers). Transparent around a rounded tile, so it sits on
// any menu background. Drawn in a 1 x 1 square scaled to the icon's size.
#include <cairo.h>

#include <memory>
#include <stdexcept>

#include "canvas.h"
#include "pictures.h"

namespace quorvex::assets {
namespace {

// The card and the table are drawn on a slanted plane: a square's corners
// (u, v in 0..1) map onto this quadrilateral, nearer edge wider.
struct Slant {
    double x0 = 0.20, x1 = 0.80;  // far edge, left and right
    double x3 = 0.06, x2 = 0.94;  // near edge, left and right
    double yFar = 0.30, yNear = 0.86;
    void map(double u, double v, double& x, double& y) const {
        const double left = x3 + (x0 - x3) * v;
        const double right = x2 + (x1 - x2) * v;
        x = left + (right - left) * u;
        y = yNear + (yFar - yNear) * v;
    }
};

void quad(cairo_t* cr, const Slant& slant, double u0, double v0, double u1, double v1) {
    double x = 0.0;
    double y = 0.0;
    slant.map(u0, v0, x, y);
    cairo_move_to(cr, x, y);
    slant.map(u1, v0, x, y);
    cairo_line_to(cr, x, y);
    slant.map(u1, v1, x, y);
    cairo_line_to(cr, x, y);
    slant.map(u0, v1, x, y);
    cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

void drawIcon(cairo_t* cr) {
    // Tile: a dark room.
    roundedRect(cr, 0.02, 0.02, 0.96, 0.96, 0.16);
    setLinearGradient(cr, 0, 0, 0, 1, {{0, {0.10, 0.12, 0.22}}, {1, {0.22, 0.16, 0.30}}});
    cairo_fill(cr);

    // The printed card: white paper, a black ring of one cell in six.
    const Slant slant;
    setColour(cr, {0.96, 0.96, 0.94});
    quad(cr, slant, -0.04, -0.04, 1.04, 1.04);
    cairo_fill(cr);
    setColour(cr, {0.05, 0.05, 0.05});
    quad(cr, slant, 0.0, 0.0, 1.0, 1.0);
    cairo_fill(cr);
    // The table's floor covers the code cells.
    setLinearGradient(cr, 0, slant.yFar, 0, slant.yNear,
                      {{0, {0.08, 0.18, 0.65}}, {1, {0.15, 0.45, 0.95}}});
    quad(cr, slant, 1.0 / 6, 1.0 / 6, 5.0 / 6, 5.0 / 6);
    cairo_fill(cr);

    // Two flippers near the player's edge, angled up toward the middle.
    setColour(cr, {0.90, 0.15, 0.12});
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.055);
    for (int side = -1; side <= 1; side += 2) {
        double x = 0.0;
        double y = 0.0;
        slant.map(0.5 + side * 0.28, 0.28, x, y);
        cairo_move_to(cr, x, y);
        slant.map(0.5 + side * 0.09, 0.22, x, y);
        cairo_line_to(cr, x, y);
        cairo_stroke(cr);
    }

    // A bumper on the far half and the ball above the floor.
    double bx = 0.0;
    double by = 0.0;
    slant.map(0.34, 0.68, bx, by);
    setColour(cr, {1.0, 0.80, 0.10});
    cairo_arc(cr, bx, by, 0.06, 0, 6.2832);
    cairo_fill(cr);
    double x = 0.0;
    double y = 0.0;
    slant.map(0.62, 0.50, x, y);
    setRadialGradient(cr, x - 0.03, y - 0.13, 0.01, x, y - 0.10, 0.10,
                      {{0, {1.0, 1.0, 1.0}}, {1, {0.45, 0.48, 0.55}}});
    cairo_arc(cr, x, y - 0.10, 0.095, 0, 6.2832);
    cairo_fill(cr);
}

}  // namespace

void writeIcon(int size, const std::string& path) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    cairo_scale(context.get(), size, size);
    drawIcon(context.get());
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("could not write " + path);
    }
}

}  // namespace quorvex::assets
