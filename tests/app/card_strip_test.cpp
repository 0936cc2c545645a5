// The strip of the six cards: where its boxes go in pictures of every size
// (with made-up font widths), and the table card's hint on its clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/card_strip.h"
#include "fixed_font_widths.h"

namespace quorvex {
namespace {

using testing::fixedWidth;

TEST(CardStrip, BoxesStayInThePictureInOrderWithoutOverlap) {
    const struct {
        int width, height;
        HudFont asked;
        HudFont font;  // the font the strip takes
    } cases[] = {
        {640, 480, HudFont::Helvetica10, HudFont::Helvetica10},      // the game's picture
        {1920, 1080, HudFont::TimesRoman24, HudFont::TimesRoman24},  // room for the large font
        {400, 300, HudFont::Designed8x13, HudFont::Helvetica10},     // too narrow: smaller
        {240, 180, HudFont::Helvetica10, HudFont::Helvetica10},      // narrower than the strip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const CardStripLayout layout = layoutCardStrip(c.width, c.height, c.asked, &fixedWidth);
        EXPECT_EQ(layout.font, c.font);
        for (int i = 0; i < kGameCardCount; ++i) {
            const CardBox& box = layout.box[i];
            SCOPED_TRACE(kGameCards[i].name);
            EXPECT_GE(box.xPx, 0);
            EXPECT_GE(box.yPx, 0);
            EXPECT_LE(box.yPx + box.heightPx, c.height - kHudGapPx) << "above the bottom edge";
            EXPECT_GE(box.widthPx, fixedWidth(layout.font, kGameCards[i].name)) << "holds its name";
            EXPECT_GT(box.name.baselinePx, box.yPx);
            EXPECT_LT(box.name.baselinePx, box.yPx + box.heightPx);
            if (i > 0) {
                const CardBox& before = layout.box[i - 1];
                EXPECT_GT(box.xPx, before.xPx + before.widthPx) << "right of the one before";
            }
        }
        const CardBox& last = layout.box[kGameCardCount - 1];
        if (c.width >= 400) {
            EXPECT_EQ(last.xPx + last.widthPx, c.width - kHudGapPx) << "against the right edge";
        }
    }
}

TEST(TableCardWatch, TheHintShowsAfterASecondAwayAndGoesWhenTheCardIsBack) {
    TableCardWatch watch;
    watch.restart(100.0);
    const struct {
        double now;
        bool seen;
        bool hint;
    } steps[] = {
        {100.5, false, false},  // away since the game started at 100
        {101.0, false, true},   // a second
        {101.2, true, false},   // back
        {101.9, false, false},  // away again, for 0.7 s only
        {102.3, false, true},   // 1.1 s
    };
    for (const auto& step : steps) {
        watch.update(step.seen, step.now);
        EXPECT_EQ(watch.isHintShown(), step.hint) << step.now;
    }
}

}  // namespace
}  // namespace quorvex
