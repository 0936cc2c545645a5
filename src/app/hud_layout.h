// Where the HUD's texts go in a picture of any size: the designed places and
// font at 640 x 480, a larger font for much larger pictures, a smaller one
// below the designed size, and two rows when one does not hold the fields.
// Also the threshold notice: the level, shown for a moment after each key.
#pragma once

#include <cmath>
#include <cstdint>

#include "app/viewport.h"

namespace quorvex {

// Ink of a font's glyphs around the baseline, pixels (the tallest capital
// and the deepest descender, rounded up).
struct FontMetrics {
    int ascentPx;
    int descentPx;
};
FontMetrics fontMetrics(HudFont font);

// Width in pixels of `text` drawn in `font` (glutBitmapLength in the game;
// tests may pass their own).
using TextWidthFn = int (*)(HudFont font, const char* text);

// One text's place: its left end and baseline in pixels of the picture, x
// from the left edge, y down from the top edge.
struct HudPlace {
    int xPx = 0;
    int baselinePx = 0;
};

// The banner's four fields, in the order of kHudFieldCount's texts:
// tracked markers, balls left, time passed, score.
enum HudField { kHudTracked, kHudBalls, kHudTime, kHudScore, kHudFieldCount };

struct HudLayout {
    HudFont font = HudFont::Designed8x13;
    int rows = 1;  // 1: the designed rows; 2: tracked and balls above time and score
    HudPlace place[kHudFieldCount];
};

// Blank pixels kept between two texts of one row, and from the picture's edges.
constexpr int kHudGapPx = 4;

// The font for a picture of the given size before any fitting: the designed
// one at 640 x 480, larger ones from 1.5 and 2 times that size in both
// directions (hudFontFor of the height a 4:3 picture of that width would
// have, if that is less), Helvetica 10 below the designed size.
HudFont hudBaseFont(int widthPx, int heightPx);

// The layout of the four texts in a picture widthPx x heightPx: the designed
// places (fractions of the picture) in the base font when they hold the
// texts without overlap and inside the picture, else in the next smaller
// font, down to Helvetica 10; if even that does not fit, two rows in
// Helvetica 10. Every baseline leaves room for the font's ink above it.
HudLayout layoutHud(int widthPx, int heightPx, const char* const texts[kHudFieldCount],
                    TextWidthFn widthOf);

// Whether two texts at their places overlap, or one leaves a picture
// widthPx x heightPx (kept for the tests and for layoutHud's own checks).
bool hudTextsOverlap(HudFont font, const HudPlace& a, int widthA, const HudPlace& b, int widthB);
bool hudTextInside(HudFont font, const HudPlace& p, int width, int widthPx, int heightPx);

// The largest font, from `base` down to Helvetica 10, in which every text of
// `texts` (count of them) drawn from xPx stays inside a picture widthPx wide.
HudFont fittingFont(HudFont base, int xPx, int widthPx, const char* const* texts, int count,
                    TextWidthFn widthOf);

// The binarisation threshold as the notice shows it.
struct ThresholdShown {
    bool automatic = true;
    int level = 0;  // the fixed level (kept while automatic)
};

// The threshold notice: "Threshold 130" for a fixed level, "Threshold:
// automatic" in automatic mode. Written into `out`.
void formatThreshold(char (&out)[32], ThresholdShown threshold);

// A clock's seconds as the notices' milliseconds: whole milliseconds,
// wrapping after 49 days (the differences the notices take survive it).
inline std::uint32_t clockMs(double seconds) {
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(seconds * 1000.0))));
}

// A notice shown for kShownMs after each show(), by a millisecond clock
// (clockMs of the application's clock).
class TimedNotice {
  public:
    static constexpr std::uint32_t kShownMs = 2000;
    void show(std::uint32_t nowMs) {
        shownAtMs = nowMs;
        everShown = true;
    }
    bool isVisible(std::uint32_t nowMs) const {
        return everShown && static_cast<std::uint32_t>(nowMs - shownAtMs) < kShownMs;
    }

  private:
    std::uint32_t shownAtMs = 0;
    bool everShown = false;
};

}  // namespace quorvex
