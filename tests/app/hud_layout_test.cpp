// The HUD's layout rules with a stand-in font of fixed character widths, the
// threshold notice's text and how long it shows. The real fonts are checked
// in the game tests, which have a display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/hud_layout.h"
#include "fixed_font_widths.h"

namespace quorvex {
namespace {

using testing::fixedWidth;

const char* const kTexts[kHudFieldCount] = {"Tracked Markers: 6", "Balls left: 3",
                                            "Time passed: 000123.456", "Score: 12345"};

TEST(HudLayout, DesignedPlacesAndFontAt640By480) {
    const HudLayout layout = layoutHud(640, 480, kTexts, fixedWidth);
    EXPECT_EQ(layout.font, HudFont::Designed8x13);
    EXPECT_EQ(layout.rows, 1);
    const int expected[kHudFieldCount][2] = {{32, 24}, {224, 24}, {416, 24}, {416, 36}};
    for (int i = 0; i < kHudFieldCount; ++i) {
        SCOPED_TRACE(kTexts[i]);
        EXPECT_EQ(layout.place[i].xPx, expected[i][0]);
        EXPECT_EQ(layout.place[i].baselinePx, expected[i][1]);
    }
}

TEST(HudLayout, FontsByPictureSize) {
    const struct {
        int w, h;
        HudFont font;
        const char* what;
    } cases[] = {
        {640, 480, HudFont::Designed8x13, "the designed size"},
        {639, 480, HudFont::Helvetica10, "a column narrower"},
        {640, 479, HudFont::Helvetica10, "a row lower"},
        {320, 240, HudFont::Helvetica10, "half the designed size"},
        {480, 640, HudFont::Helvetica10, "portrait: narrower than designed"},
        {960, 720, HudFont::Helvetica18, "1.5 times"},
        {1280, 960, HudFont::TimesRoman24, "twice"},
        {960, 1280, HudFont::Helvetica18, "portrait twice as high: width 1.5 times"},
        {720, 960, HudFont::Designed8x13, "portrait 1.5 times as high"},
        {2000, 720, HudFont::Helvetica18, "wide: the height decides"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hudBaseFont(c.w, c.h), c.font) << c.what << " " << c.w << " x " << c.h;
    }
}

// Whatever the picture, the texts neither overlap nor leave it, down to the
// smallest picture two rows of Helvetica 10 can hold.
TEST(HudLayout, NoOverlapAndInsideForEveryShape) {
    const struct {
        int w, h;
        int rows;
    } cases[] = {
        {640, 480, 1}, {800, 600, 1}, {960, 720, 1},  {1280, 960, 1}, {1440, 1080, 1},
        {320, 240, 2}, {480, 640, 1}, {240, 320, 2},  {400, 300, 1},  {600, 450, 1},
        {240, 180, 2}, {720, 960, 1}, {960, 1280, 1}, {1024, 200, 1}, {640, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const HudLayout layout = layoutHud(c.w, c.h, kTexts, fixedWidth);
        EXPECT_EQ(layout.rows, c.rows);
        for (int i = 0; i < kHudFieldCount; ++i) {
            const int wi = fixedWidth(layout.font, kTexts[i]);
            EXPECT_TRUE(hudTextInside(layout.font, layout.place[i], wi, c.w, c.h)) << kTexts[i];
            for (int j = i + 1; j < kHudFieldCount; ++j) {
                EXPECT_FALSE(hudTextsOverlap(layout.font, layout.place[i], wi, layout.place[j],
                                             fixedWidth(layout.font, kTexts[j])))
                    << kTexts[i] << " / " << kTexts[j];
            }
        }
    }
}

TEST(HudLayout, OverlapAndInsideChecks) {
    const HudFont f = HudFont::Designed8x13;  // ink 10 above, 2 below the baseline
    const struct {
        HudPlace a;
        int wa;
        HudPlace b;
        int wb;
        bool overlap;
        const char* what;
    } cases[] = {
        {{0, 20}, 100, {104, 20}, 50, false, "a gap's width apart"},
        {{0, 20}, 100, {103, 20}, 50, true, "one pixel closer"},
        {{104, 20}, 50, {0, 20}, 100, false, "the other way round"},
        {{0, 20}, 100, {50, 32}, 50, false, "the next row: ink just clear"},
        {{0, 20}, 100, {50, 31}, 50, true, "one pixel into the row above"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hudTextsOverlap(f, c.a, c.wa, c.b, c.wb), c.overlap) << c.what;
    }
    EXPECT_TRUE(hudTextInside(f, {0, 10}, 640, 640, 480));
    EXPECT_FALSE(hudTextInside(f, {0, 9}, 100, 640, 480)) << "ink above the top";
    EXPECT_FALSE(hudTextInside(f, {1, 10}, 640, 640, 480)) << "past the right edge";
    EXPECT_FALSE(hudTextInside(f, {-1, 10}, 10, 640, 480)) << "left of the left edge";
    EXPECT_FALSE(hudTextInside(f, {0, 479}, 10, 640, 480)) << "ink below the bottom";
}

TEST(HudLayout, FittingFontStepsDown) {
    const char* const lines[2] = {"You survived 000012.345 seconds",
                                  "Your last score was: 7 bumper hits"};  // 34 characters
    const struct {
        HudFont base;
        int x, w;
        HudFont font;
    } cases[] = {
        {HudFont::TimesRoman24, 0, 34 * 12, HudFont::TimesRoman24},
        {HudFont::TimesRoman24, 0, 34 * 12 - 1, HudFont::Helvetica18},
        {HudFont::Designed8x13, 176, 640, HudFont::Designed8x13},
        {HudFont::Designed8x13, 88, 320, HudFont::Helvetica10},
        {HudFont::Designed8x13, 88, 100, HudFont::Helvetica10},  // nothing fits: the smallest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittingFont(c.base, c.x, c.w, lines, 2, fixedWidth), c.font)
            << c.x << " in " << c.w;
    }
}

TEST(ThresholdNotice, Texts) {
    const struct {
        ThresholdShown threshold;  // automatic, level
        const char* text;
    } cases[] = {
        {{false, 130}, "Threshold 130"},       {{false, 4}, "Threshold 4"},
        {{false, 250}, "Threshold 250"},       {{false, 0}, "Threshold 0"},
        {{true, 130}, "Threshold: automatic"},
    };
    for (const auto& c : cases) {
        char text[32];
        formatThreshold(text, c.threshold);
        EXPECT_STREQ(text, c.text);
    }
}

// The application's clock (seconds, from any origin) as the notice's
// milliseconds: whole milliseconds, wrapping as a 32-bit counter would, also
// for a clock far beyond 49 days (a cast without the wrap is undefined there).
TEST(ThresholdNotice, ClockMsWrapsLikeAMillisecondCounter) {
    const struct {
        double seconds;
        std::uint32_t ms;
    } cases[] = {
        {0.0, 0u},
        {1.2345, 1234u},              // whole milliseconds, rounded down
        {4294967.2955, 4294967295u},  // the counter's last value
        {4294967.2965, 0u},           // and its wrap
        {1.0e7, 1410065408u},         // 10^10 ms, modulo 2^32
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clockMs(c.seconds), c.ms) << c.seconds;
    }
}

TEST(ThresholdNotice, ShownForTwoSecondsAfterEachKey) {
    TimedNotice notice;
    EXPECT_FALSE(notice.isVisible(0)) << "never shown";
    EXPECT_FALSE(notice.isVisible(1000)) << "never shown";
    const std::uint32_t wrapSoon = 0xFFFFFF00u;  // the millisecond clock wraps in 256 ms
    const struct {
        std::uint32_t shownAt, now;
        bool visible;
    } cases[] = {
        {5000, 5000, true},   {5000, 6999, true},      {5000, 7000, false},
        {5000, 60000, false}, {wrapSoon, 0x100, true}, {wrapSoon, 2000, false},
    };
    for (const auto& c : cases) {
        notice.show(c.shownAt);
        EXPECT_EQ(notice.isVisible(c.now), c.visible) << c.shownAt << " -> " << c.now;
    }
    notice.show(1000);
    notice.show(2500);  // a second key press starts the time again
    EXPECT_TRUE(notice.isVisible(4000));
}

}  // namespace
}  // namespace quorvex
