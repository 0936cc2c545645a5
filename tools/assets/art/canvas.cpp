/*
 * Draws pictures in memory with cairo and writes them out as BMP files. Drawing reaches a Canvas
 * through its cairo context or through setPixel, and saveBmp then flushes the surface and copies
 * its rows to disk. The free functions work on any cairo context: the colour and gradient ones set
 * the source, roundedRect and star only add a path for the caller to fill or stroke, and the text
 * ones draw at once and put the graphics state back.
 */
#include "canvas.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace quorvex::assets {
namespace {

constexpr const char* kFont = "DejaVu Sans";

// Writes the low `bytes` bytes of value, lowest first, whatever the machine's own order: 2835
// (0x0B13) in 4 bytes becomes 13 0B 00 00.
void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

}  // namespace

Canvas::Canvas(int width, int height)
    : w(width),
      h(height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
      context(cairo_create(surface.get()), cairo_destroy) {
    // A power of two has a single bit set, so clearing its lowest bit leaves nothing: 512 & 511 is
    // 0, but 384 & 383 is 256 and throws.
    if ((width & (width - 1)) != 0) {
        throw std::runtime_error("picture width must be a power of two");
    }
    cairo_set_source_rgb(cr(), 0, 0, 0);
    cairo_paint(cr());
}

// Channels run from 0 to 1 and are clamped, then rounded to a byte: 0.5 gives 128. x and y index
// the surface's memory directly, so they must lie inside the picture.
void Canvas::setPixel(int x, int y, Rgb colour) {
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    auto channel = [](double v) {
        return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
    };
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
    uint32_t* pixel = reinterpret_cast<uint32_t*>(data + y * stride) + x;
    *pixel = (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
    // Tells cairo its memory was changed from outside, so later drawing does not rely on stale
    // contents.
    cairo_surface_mark_dirty(surface.get());
}

void Canvas::saveBmp(const std::string& path) {
    flush();
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // BMP rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes and are stored as 8,
    // while 256 pixels take exactly 768.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * h);

    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    // File size: a 14-byte file header, the 40-byte info header and the pixels.
    putLe(out, 54 + imageBytes, 4);
    putLe(out, 0, 4);
    putLe(out, 54, 4);  // pixel data offset
    putLe(out, 40, 4);  // BITMAPINFOHEADER
    putLe(out, static_cast<uint32_t>(w), 4);
    putLe(out, static_cast<uint32_t>(h), 4);  // positive: bottom row first
    putLe(out, 1, 2);
    putLe(out, 24, 2);
    putLe(out, 0, 4);  // no compression
    putLe(out, imageBytes, 4);
    putLe(out, 2835, 4);  // 72 dpi
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    // One buffer serves every row. The loop writes only the first 3 * w bytes, so the padding
    // stays zero.
    std::vector<char> row(static_cast<size_t>(rowBytes), 0);
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            row[3 * x + 0] = static_cast<char>(pixels[x] & 0xff);          // blue
            row[3 * x + 1] = static_cast<char>((pixels[x] >> 8) & 0xff);   // green
            row[3 * x + 2] = static_cast<char>((pixels[x] >> 16) & 0xff);  // red
        }
        out.write(row.data(), rowBytes);
    }
    // A stream's error state persists, so this one check also catches a failed open or an earlier
    // failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void setColour(cairo_t* cr, Rgb colour, double alpha) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

namespace {

// Takes over the caller's reference to gradient: cairo_set_source adds its own, so the destroy
// here leaves the pattern alive while it is the source.
void setGradient(cairo_t* cr, cairo_pattern_t* gradient, const std::vector<ColourStop>& stops) {
    for (const ColourStop& stop : stops) {
        cairo_pattern_add_color_stop_rgb(gradient, stop.offset, stop.colour.r, stop.colour.g,
                                         stop.colour.b);
    }
    cairo_set_source(cr, gradient);
    cairo_pattern_destroy(gradient);
}

}  // namespace

void setLinearGradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                       const std::vector<ColourStop>& stops) {
    setGradient(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void setRadialGradient(cairo_t* cr, double x0, double y0, double r0, double x1, double y1,
                       double r1, const std::vector<ColourStop>& stops) {
    setGradient(cr, cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1), stops);
}

// The stroke is centred on the letters' edges and the fill then covers its inner half, so an
// outlineWidth of 6 shows as 3 outside the letters. Stroking after the fill would thin them.
void outlinedText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb fill,
                  Rgb outline, double outlineWidth) {
    cairo_save(cr);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.x_advance / 2.0, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outlineWidth);
    setColour(cr, outline);
    cairo_stroke_preserve(cr);
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void plainText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour,
               bool bold, double align) {
    cairo_save(cr);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // With an advance of 80 and x at 100, text starts at 100 for align 0, 60 for 0.5 and 20 for 1.
    cairo_move_to(cr, x - align * extents.x_advance, y);
    setColour(cr, colour);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// cairo_arc joins each corner to the last with a straight line, and closing the path adds the top
// edge. The new sub-path keeps the first arc from being joined to a point left by earlier drawing,
// such as text. The radius should not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double x, double y, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, alternating outer and inner, the first straight up because
        // y grows downward.
        const double angle = -kPi / 2 + i * kPi / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const double px = x + radius * std::cos(angle);
        const double py = y + radius * std::sin(angle);
        if (i == 0) {
            cairo_move_to(cr, px, py);
        } else {
            cairo_line_to(cr, px, py);
        }
    }
    cairo_close_path(cr);
}

// The state must not be zero, since shifts and xors would keep it there; the constructor turns
// seed 0 into 1. From state 1 the steps give 8193, 8193 and 270369, returned as about 0.000063.
// Dividing by 2^32 keeps the result below 1.
double Random::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 4294967296.0;
}

}  // namespace quorvex::assets
