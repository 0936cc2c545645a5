/*
 * Picks a font and pixel places for the banner's four texts, and the font and wording for the
 * threshold notice. Layout starts from a base font chosen by picture size, measures the texts
 * through the caller's width function, and tests the designed places for overlap and overrun. Each
 * failure steps one font down; Helvetica 10 is the last, after which the banner falls back to two
 * rows. Nothing is kept between calls, so the same size, texts and width function give the same
 * layout.
 */
#include "app/hud_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvex {

namespace {

constexpr int kDesignedWidthPx = 640;
constexpr int kDesignedHeightPx = 480;

// The designed places, in normalised device coordinates of the picture.
constexpr float kDesignedX[kHudFieldCount] = {-0.9f, -0.3f, 0.3f, 0.3f};
// Score shares the time's x and sits 0.05 lower, which is 12 pixels at height 480: exactly the
// ascent plus descent of the 8x13 font.
constexpr float kDesignedY[kHudFieldCount] = {0.9f, 0.9f, 0.9f, 0.85f};

int toPixelX(float ndcX, int widthPx) {
    return static_cast<int>(std::lround((ndcX + 1.0f) * 0.5f * static_cast<float>(widthPx)));
}
// Device y grows upwards and pixel rows downwards, hence the flip: 0.9 at height 480 gives row 24.
int toPixelDown(float ndcY, int heightPx) {
    return static_cast<int>(std::lround((1.0f - ndcY) * 0.5f * static_cast<float>(heightPx)));
}

// Helvetica 10 maps to itself, so a loop stepping down must stop there by its own test or it never
// ends.
HudFont smaller(HudFont font) {
    switch (font) {
        case HudFont::TimesRoman24:
            return HudFont::Helvetica18;
        case HudFont::Helvetica18:
            return HudFont::Designed8x13;
        default:
            return HudFont::Helvetica10;
    }
}

bool fits(const HudLayout& layout, const int widths[kHudFieldCount], int widthPx, int heightPx) {
    for (int i = 0; i < kHudFieldCount; ++i) {
        if (!hudTextInside(layout.font, layout.place[i], widths[i], widthPx, heightPx)) {
            return false;
        }
        // The overlap test is symmetric, so each pair is tried once.
        for (int j = i + 1; j < kHudFieldCount; ++j) {
            if (hudTextsOverlap(layout.font, layout.place[i], widths[i], layout.place[j],
                                widths[j])) {
                return false;
            }
        }
    }
    return true;
}

// The designed places; baselines moved down only where the font's ink would
// reach above the picture or into the row above.
HudLayout designedLayout(HudFont font, int widthPx, int heightPx) {
    const FontMetrics m = fontMetrics(font);
    HudLayout layout;
    layout.font = font;
    layout.rows = 1;
    for (int i = 0; i < kHudFieldCount; ++i) {
        layout.place[i].xPx = toPixelX(kDesignedX[i], widthPx);
        layout.place[i].baselinePx = std::max(toPixelDown(kDesignedY[i], heightPx), m.ascentPx);
    }
    // Time and score share a left edge, so a short picture must push the score down. At height 240
    // in Helvetica 10 the time is at 12 and the score's designed 18 becomes 12 + 9 + 3 = 24.
    layout.place[kHudScore].baselinePx =
        std::max(layout.place[kHudScore].baselinePx,
                 layout.place[kHudTime].baselinePx + m.ascentPx + m.descentPx);
    return layout;
}

// Tracked markers and balls left above, time and score below, each row from
// the designed left edge; a second text at its designed place where it
// fits, else right after the first or against the right edge.
HudLayout twoRowLayout(int widthPx, int heightPx, const int widths[kHudFieldCount]) {
    const HudFont font = HudFont::Helvetica10;
    const FontMetrics m = fontMetrics(font);
    HudLayout layout;
    layout.font = font;
    layout.rows = 2;
    const int left = std::max(kHudGapPx, toPixelX(kDesignedX[kHudTracked], widthPx));
    const int top = std::max(toPixelDown(kDesignedY[kHudTracked], heightPx), m.ascentPx + 1);
    const int rowStep = m.ascentPx + m.descentPx + 1;
    const HudField firsts[2] = {kHudTracked, kHudTime};
    const HudField seconds[2] = {kHudBalls, kHudScore};
    for (int row = 0; row < 2; ++row) {
        const HudField first = firsts[row];
        const HudField second = seconds[row];
        const int baseline = top + row * rowStep;
        layout.place[first] = {left, baseline};
        const int afterFirst = left + widths[first] + kHudGapPx;
        const int designed = toPixelX(kDesignedX[second], widthPx);
        const int againstRight = widthPx - kHudGapPx - widths[second];
        // Clearing the first text outranks the right edge: where both cannot hold, the second text
        // runs past the edge rather than over the first.
        layout.place[second] = {std::max(afterFirst, std::min(designed, againstRight)), baseline};
    }
    return layout;
}

}  // namespace

FontMetrics fontMetrics(HudFont font) {
    switch (font) {
        case HudFont::Helvetica10:
            return {9, 3};
        case HudFont::Helvetica18:
            return {14, 4};
        case HudFont::TimesRoman24:
            return {17, 6};
        case HudFont::Designed8x13:
        default:
            return {10, 2};
    }
}

HudFont hudBaseFont(int widthPx, int heightPx) {
    if (widthPx < kDesignedWidthPx || heightPx < kDesignedHeightPx) {
        return HudFont::Helvetica10;
    }
    // The height a 4:3 picture of this width would have, in whole pixels.
    const int heightOfWidth = widthPx / 4 * 3;
    // The lesser height decides, so a wide, low picture gets no font too tall for it: 1000 x 600
    // gives min(600, 750) = 600.
    return hudFontFor(std::min(heightPx, heightOfWidth));
}

bool hudTextsOverlap(HudFont font, const HudPlace& a, int widthA, const HudPlace& b, int widthB) {
    const FontMetrics m = fontMetrics(font);
    // Each text is widened by the gap, so texts exactly kHudGapPx apart pass. The comparisons are
    // strict, so rows whose ink only touches pass too, as at baselines 24 and 36 in 8x13.
    const bool across = a.xPx < b.xPx + widthB + kHudGapPx && b.xPx < a.xPx + widthA + kHudGapPx;
    const bool upDown = a.baselinePx - m.ascentPx < b.baselinePx + m.descentPx &&
                        b.baselinePx - m.ascentPx < a.baselinePx + m.descentPx;
    return across && upDown;
}

bool hudTextInside(HudFont font, const HudPlace& p, int width, int widthPx, int heightPx) {
    const FontMetrics m = fontMetrics(font);
    return p.xPx >= 0 && p.xPx + width <= widthPx && p.baselinePx - m.ascentPx >= 0 &&
           p.baselinePx + m.descentPx <= heightPx;
}

HudLayout layoutHud(int widthPx, int heightPx, const char* const texts[kHudFieldCount],
                    TextWidthFn widthOf) {
    HudFont font = hudBaseFont(widthPx, heightPx);
    for (;;) {
        int widths[kHudFieldCount];
        for (int i = 0; i < kHudFieldCount; ++i) {
            // Widths depend on the font, so they are measured again after every step down.
            widths[i] = widthOf(font, texts[i]);
        }
        const HudLayout layout = designedLayout(font, widthPx, heightPx);
        if (fits(layout, widths, widthPx, heightPx)) {
            return layout;
        }
        if (font == HudFont::Helvetica10) {
            return twoRowLayout(widthPx, heightPx, widths);
        }
        font = smaller(font);
    }
}

HudFont fittingFont(HudFont base, int xPx, int widthPx, const char* const* texts, int count,
                    TextWidthFn widthOf) {
    for (HudFont font = base;; font = smaller(font)) {
        bool fitsAll = true;
        for (int i = 0; i < count; ++i) {
            // widthPx is the right-hand limit as an x position, not a width counted from xPx.
            fitsAll = fitsAll && xPx + widthOf(font, texts[i]) <= widthPx;
        }
        if (fitsAll || font == HudFont::Helvetica10) {
            return font;
        }
    }
}

void formatThreshold(char (&out)[32], ThresholdShown threshold) {
    if (threshold.automatic) {
        std::snprintf(out, sizeof out, "Threshold: automatic");
    } else {
        // The array reference keeps sizeof at 32; the longest int needs 22 characters here,
        // terminator included.
        std::snprintf(out, sizeof out, "Threshold %d", threshold.level);
    }
}

}  // namespace quorvex
