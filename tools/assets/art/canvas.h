// Drawing helpers shared by the picture generators: a cairo canvas saved as a
// 24-bit BMP (the only kind the game's texture loader takes), outlined text
// and a repeatable random source.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvex::assets {

struct Rgb {
    double r, g, b;
};

// An opaque picture of width x height pixels (width a power of two).
class Canvas {
  public:
    Canvas(int width, int height);
    cairo_t* cr() const { return context.get(); }
    int width() const { return w; }
    int height() const { return h; }
    // Reads or writes one pixel directly (0..255 per channel); call flush()
    // after drawing with cairo and before reading pixels.
    void flush() { cairo_surface_flush(surface.get()); }
    void setPixel(int x, int y, Rgb colour);
    // Writes a bottom-up, uncompressed 24-bit BMP. Throws std::runtime_error.
    void saveBmp(const std::string& path);

  private:
    int w;
    int h;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context;
};

// Text centred on x with its baseline at y, filled with `fill` over a round
// outline of `outline` colour and width: legible on any background.
void outlinedText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb fill,
                  Rgb outline, double outlineWidth);
// Plain text; align 0 left, 0.5 centre, 1 right of x.
void plainText(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour,
               bool bold, double align = 0.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);

// One stop of a gradient: where along it (0..1) and its colour.
struct ColourStop {
    double offset;
    Rgb colour;
};
// Makes a gradient the source, in the current user space: along the line
// from (x0, y0) to (x1, y1), or from the circle (x0, y0, r0) to the circle
// (x1, y1, r1). cairo holds the pattern for as long as it is the source.
void setLinearGradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                       const std::vector<ColourStop>& stops);
void setRadialGradient(cairo_t* cr, double x0, double y0, double r0, double x1, double y1,
                       double r1, const std::vector<ColourStop>& stops);
// Five-pointed star centred at (x, y).
void star(cairo_t* cr, double x, double y, double outer, double inner);

// xorshift random numbers in [0, 1): the same pictures on every run.
class Random {
  public:
    explicit Random(uint32_t seed) : state(seed ? seed : 1u) {}
    double next();

  private:
    uint32_t state;
};

constexpr double kPi = 3.14159265358979323846;

}  // namespace quorvex::assets
