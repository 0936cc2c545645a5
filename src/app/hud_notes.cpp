// What the HUD adds beyond the designed banner: the strip of cards the camera
// sees, the table card's hint, "Paused" and "New record!". All drawn in the
// picture's own coordinates (x and y from -1 to 1), unlit and untextured.
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "app/desk_state.h"
#include "app/game_rules.h"
#include "app/hud.h"
#include "app/hud_text.h"

namespace quorvex {

namespace {

// Box and name colours (RGBA) of each CardLight.
struct LightColours {
    float box[4];
    float name[3];
};
constexpr LightColours kLightColours[] = {
    {{0.15f, 0.15f, 0.15f, 0.6f}, {0.65f, 0.65f, 0.65f}},  // Unseen: dim grey
    {{0.1f, 0.65f, 0.2f, 0.85f}, {1.0f, 1.0f, 1.0f}},      // Seen: green
    {{1.0f, 0.55f, 0.0f, 0.9f}, {1.0f, 1.0f, 1.0f}},       // Pressed: orange
    {{0.15f, 0.45f, 0.95f, 0.85f}, {1.0f, 1.0f, 1.0f}},    // Held: the table's blue
};
// One colour for each light, in the order of CardLight.
static_assert(std::size(kLightColours) == static_cast<std::size_t>(CardLight::Held) + 1);

// A text centred across the picture at pxDown, on a dark band so that it
// reads over any camera picture.
void centredNote(const char* text, HudFont font, int pxDown, int widthPx, int heightPx,
                 const float colour[3]) {
    const int textWidth = hudTextWidth(font, text);
    const FontMetrics m = fontMetrics(font);
    const int left = std::max(0, (widthPx - textWidth) / 2);
    glColor4f(0.0f, 0.0f, 0.0f, 0.55f);
    glRectf(pictureNdcX(left - kHudGapPx, widthPx),
            pictureNdcY(pxDown + m.descentPx + kHudGapPx, heightPx),
            pictureNdcX(left + textWidth + kHudGapPx, widthPx),
            pictureNdcY(pxDown - m.ascentPx - kHudGapPx, heightPx));
    glColor3fv(colour);
    drawHudText(pictureNdcX(left, widthPx), pictureNdcY(pxDown, heightPx), 0.0f, text, font);
}

// The notes and the strip are drawn without lighting or texture; the game's
// state comes back after them.
class PlainDrawing {
  public:
    PlainDrawing() {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
    }
    ~PlainDrawing() { glPopAttrib(); }
    PlainDrawing(const PlainDrawing&) = delete;
    PlainDrawing& operator=(const PlainDrawing&) = delete;
};

}  // namespace

void Hud::drawCardStrip(const DeskState& desk) {
    const PlainDrawing plain;
    // Small beside the banner's texts; larger in a large picture.
    const HudFont font =
        height < kLargePictureHeightPx ? HudFont::Helvetica10 : hudBaseFont(width, height);
    cardStrip = layoutCardStrip(width, height, font, &hudTextWidth);
    cardStripLights = desk.lights;
    for (int i = 0; i < kGameCardCount; ++i) {
        const CardBox& box = cardStrip.box[i];
        const LightColours& colours = kLightColours[static_cast<int>(cardStripLights.light[i])];
        glColor4fv(colours.box);
        glRectf(pictureNdcX(box.xPx, width), pictureNdcY(box.yPx + box.heightPx, height),
                pictureNdcX(box.xPx + box.widthPx, width), pictureNdcY(box.yPx, height));
        glColor3fv(colours.name);
        drawHudText(pictureNdcX(box.name.xPx, width), pictureNdcY(box.name.baselinePx, height),
                    0.0f, kGameCards[i].name, cardStrip.font);
    }
}

void Hud::drawNotes(const GameRules& rules) {
    const PlainDrawing plain;
    const float yellow[3] = {1.0f, 1.0f, 0.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const HudFont large = HudFont::TimesRoman24;
    if (rules.isPaused()) {
        centredNote("Paused", large, height / 2, width, height, white);
    }
    if (tableHintShown && !rules.isGameOver()) {
        // A third of the way down: clear of the banner, the strip and the
        // good-luck picture's middle.
        const char* const lines[1] = {kTableHintText};
        const HudFont font = fittingFont(hudBaseFont(width, height), kHudGapPx, width - kHudGapPx,
                                         lines, 1, &hudTextWidth);
        centredNote(kTableHintText, font, height / 3, width, height, yellow);
    }
    if (rules.isGameOver() && rules.isNewRecord()) {
        centredNote("New record!", large, height * 7 / 10, width, height, yellow);
    }
}

}  // namespace quorvex
