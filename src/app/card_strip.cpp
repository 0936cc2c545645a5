/*
 * Lays out the card strip in two passes over the cards. The first measures the whole strip in one
 * font after another until one fits; the second places the boxes from left to right. Both must add
 * up padding and gaps alike, or the strip's right end leaves its margin.
 */
#include "app/card_strip.h"

#include <algorithm>

namespace quorvex {

namespace {

// Blank pixels around a name inside its box, and between two boxes.
constexpr int kBoxPaddingPx = 3;
constexpr int kBoxGapPx = 2;

// The strip's whole width in `font`.
int stripWidth(HudFont font, TextWidthFn widthOf) {
    int total = 0;
    for (const GameCard& card : kGameCards) {
        total += widthOf(font, card.name) + 2 * kBoxPaddingPx;
    }
    // Gaps lie only between boxes: six cards have five, 10 pixels in all.
    return total + (kGameCardCount - 1) * kBoxGapPx;
}

}  // namespace

CardStripLayout layoutCardStrip(int widthPx, int heightPx, HudFont font, TextWidthFn widthOf) {
    CardStripLayout layout;
    // The largest font, from `font` down, whose strip fits the picture.
    const HudFont order[] = {HudFont::TimesRoman24, HudFont::Helvetica18, HudFont::Designed8x13,
                             HudFont::Helvetica10};
    // Stays false while the candidates are larger than `font`, so a roomy picture never gets a
    // bigger font than asked for.
    bool below = false;
    layout.font = HudFont::Helvetica10;
    for (HudFont candidate : order) {
        below = below || candidate == font;
        if (below && stripWidth(candidate, widthOf) <= widthPx - 2 * kHudGapPx) {
            layout.font = candidate;
            break;
        }
    }
    const FontMetrics m = fontMetrics(layout.font);
    const int boxHeight = m.ascentPx + m.descentPx + 2 * kBoxPaddingPx;
    const int top = heightPx - kHudGapPx - boxHeight;
    // If even Helvetica 10 is too wide, the strip keeps its left gap and overruns the right one.
    int x = std::max(kHudGapPx, widthPx - kHudGapPx - stripWidth(layout.font, widthOf));
    for (int i = 0; i < kGameCardCount; ++i) {
        CardBox& box = layout.box[i];
        box.xPx = x;
        box.yPx = top;
        box.widthPx = widthOf(layout.font, kGameCards[i].name) + 2 * kBoxPaddingPx;
        box.heightPx = boxHeight;
        box.name = {x + kBoxPaddingPx, top + kBoxPaddingPx + m.ascentPx};
        x += box.widthPx + kBoxGapPx;
    }
    return layout;
}

}  // namespace quorvex
