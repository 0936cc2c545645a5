// The heads-up display over the game's picture: the banner with the tracked
// cards, the balls, the time and the score; the threshold notice after its
// keys; the strip of the six cards; and the notes ("Paused", the table card's
// hint, "New record!"). Laid out for the picture's size on every draw.
#pragma once

#include <cstdint>

#include "app/card_strip.h"
#include "app/hud_layout.h"

namespace quorvex {

class GameRules;
class Overlays;
struct DeskState;

class Hud {
  public:
    // The picture the HUD lies over (the scene's viewport), pixels.
    void setPictureSize(int widthPx, int heightPx) {
        width = widthPx;
        height = heightPx;
    }
    // In window coordinates over the whole picture, unlit and without depth:
    // the banner showing `rules` and `desk`, the threshold notice while it
    // shows, the card strip lit as `desk` says, then `overlays`' pictures,
    // then the notes over them. The GL matrices and the depth test come back
    // as they were (the projection matrix selected).
    void draw(const GameRules& rules, const DeskState& desk, Overlays& overlays);
    // Over the menu (drawn just before, the GL matrices at the identity): the
    // threshold notice while it shows, since q, w and a act there too. It
    // goes at the left under the menu picture's table, where the picture
    // keeps a calm strip.
    void drawOverMenu(const DeskState& desk);

    // The time the next draw shows, on the application's clock (clockMs of
    // the pass's start): the notices come and go by it.
    void setNow(std::uint32_t passMs) { nowMs = passMs; }
    // The binarisation threshold shows for TimedNotice::kShownMs from
    // passMs: the keys that change it call this.
    void showThresholdNotice(std::uint32_t passMs) { thresholdNotice.show(passMs); }
    bool isThresholdNoticeVisible(std::uint32_t passMs) const {
        return thresholdNotice.isVisible(passMs);
    }
    // Whether the table card's hint shows (the application's TableCardWatch).
    void setTableHintShown(bool shown) { tableHintShown = shown; }
    bool isTableHintShown() const { return tableHintShown; }

    // Where the last draw put the banner's texts, the threshold notice (xPx <
    // 0 when it was not drawn) and its font, and the strip's boxes with the
    // lights they showed.
    const HudLayout& getLayout() const { return layout; }
    HudPlace getThresholdPlace() const { return thresholdPlace; }
    HudFont getThresholdFont() const { return thresholdFont; }
    const CardStripLayout& getCardStripLayout() const { return cardStrip; }
    const CardLights& getCardStripLights() const { return cardStripLights; }

  private:
    void drawBanner(const GameRules& rules, const DeskState& desk);
    void drawThresholdNotice(const DeskState& desk);
    // The notice from leftPx on baselinePx, in `base` or the largest smaller
    // font that keeps it left of rightPx.
    void placeThresholdNotice(const DeskState& desk, int leftPx, int baselinePx, int rightPx,
                              HudFont base);
    void drawCardStrip(const DeskState& desk);
    void drawNotes(const GameRules& rules);

    int width = 640;  // the picture, pixels
    int height = 480;
    std::uint32_t nowMs = 0;  // clockMs of the pass drawn
    TimedNotice thresholdNotice;
    bool tableHintShown = false;
    HudLayout layout;
    HudPlace thresholdPlace{-1, -1};
    HudFont thresholdFont = HudFont::Helvetica10;
    CardStripLayout cardStrip;
    CardLights cardStripLights;
};

}  // namespace quorvex
