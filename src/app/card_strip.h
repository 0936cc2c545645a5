// What the camera sees, for the player: a strip of the six cards by name,
// each lit while the camera sees it (a button card shows pressed while it is
// covered, as the flippers take it), and a hint in the picture when the table
// card has been out of view for a while.
#pragma once

#include "app/hud_layout.h"
#include "cards/game_cards.h"

namespace quorvex {

enum class CardLight {
    Unseen,   // not in the last frame (or a button card the marker list lacks)
    Seen,     // tracked
    Pressed,  // a listed button card that is covered: its flipper fires
    Held,     // the table card under an arm, held where the other cards say
              // the desk has taken it: the game goes on
};

// Each game card's light in one pass, in the order of kGameCards.
struct CardLights {
    CardLight light[kGameCardCount] = {};
};

// One card's box in the strip, in pixels of the picture (x from the left,
// y down from the top), and its name's baseline.
struct CardBox {
    int xPx = 0, yPx = 0, widthPx = 0, heightPx = 0;
    HudPlace name;
};
struct CardStripLayout {
    HudFont font = HudFont::Helvetica10;
    CardBox box[kGameCardCount];
};
// The strip along the picture's bottom edge, right-aligned, kHudGapPx from
// the edges (the threshold notice keeps the bottom left); in a smaller font,
// down to Helvetica 10, where the picture is too narrow for `font`.
CardStripLayout layoutCardStrip(int widthPx, int heightPx, HudFont font, TextWidthFn widthOf);

// The table card's absence, on the application's clock: the hint shows once
// the card has been out of view for kHintAfterSeconds, and goes when it is
// back.
class TableCardWatch {
  public:
    static constexpr double kHintAfterSeconds = 1.0;
    // A game starts at nowSeconds: the card counts as seen then.
    void restart(double nowSeconds) { lastSeenSeconds = nowSeconds; }
    void update(bool tableSeen, double nowSeconds) {
        if (tableSeen) {
            lastSeenSeconds = nowSeconds;
        }
        hintShown = !tableSeen && nowSeconds - lastSeenSeconds >= kHintAfterSeconds;
    }
    bool isHintShown() const { return hintShown; }

  private:
    double lastSeenSeconds = 0.0;
    bool hintShown = false;
};

// The hint's text.
inline constexpr const char* kTableHintText =
    "Table card not in view: lay it in front of the camera, player side toward you";

}  // namespace quorvex
