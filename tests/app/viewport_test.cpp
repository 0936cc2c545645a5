// The picture's place in windows of every shape: letterbox, pillarbox, exact
// fits, odd sizes and degenerate windows.
#include <gtest/gtest.h>

#include "app/viewport.h"

namespace quorvex {
namespace {

// Each row is worked out by hand. The side that limits the scale fills the window, the other is
// rounded to the nearest pixel, and half the spare pixels, rounded down, become the offset. For
// 1000 x 700 the height limits: 700 * 640 / 480 = 933.3 gives 933, and (1000 - 933) / 2 gives x =
// 33.
TEST(Viewport, LargestCentredRectangleOfThePicturesShape) {
    const struct {
        int windowWidth, windowHeight, pictureWidth, pictureHeight;
        // y counts from the window's bottom edge: in the 800 x 601 row y is 0 and the spare row
        // lies on top.
        Viewport expected;
        const char* what;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}, "the designed window: no bars"},
        {1024, 768, 640, 480, {0, 0, 1024, 768}, "a larger 4:3 screen: no bars"},
        {1280, 720, 640, 480, {160, 0, 960, 720}, "16:9 screen: pillarbox of 160 px"},
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}, "full HD: pillarbox of 240 px"},
        {2560, 1080, 640, 480, {560, 0, 1440, 1080}, "ultra-wide: broad bars"},
        {1280, 1024, 640, 480, {0, 32, 1280, 960}, "5:4 screen: letterbox of 32 px"},
        {480, 800, 640, 480, {0, 220, 480, 360}, "portrait window: letterbox"},
        {801, 600, 640, 480, {0, 0, 800, 600}, "one column too many: the spare one on the right"},
        {800, 601, 640, 480, {0, 0, 800, 600}, "one row too many: the spare one on top"},
        {1000, 700, 640, 480, {33, 0, 933, 700}, "odd width rounds to the nearest pixel"},
        {1280, 720, 1280, 720, {0, 0, 1280, 720}, "a 16:9 picture on a 16:9 screen"},
        {640, 480, 1280, 720, {0, 60, 640, 360}, "a 16:9 picture in a 4:3 window"},
        {640, 0, 640, 480, {319, 0, 1, 1}, "zero height: one pixel, never empty"},
        {0, 0, 640, 480, {0, 0, 1, 1}, "minimised window"},
        {2, 1000, 640, 480, {0, 499, 2, 2}, "a sliver: at least one pixel high"},
    };
    for (const auto& c : cases) {
        const Viewport v =
            fitViewport(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(v.x, c.expected.x) << c.what;
        EXPECT_EQ(v.y, c.expected.y) << c.what;
        EXPECT_EQ(v.width, c.expected.width) << c.what;
        EXPECT_EQ(v.height, c.expected.height) << c.what;
    }
}

// Checks rules instead of exact numbers, over windows from 1 x 1 up to 400 x 397, so slivers in
// both directions are covered.
TEST(Viewport, AlwaysInsideTheWindowAndCentred) {
    // Starts at 1 because a window of zero size still gets a 1 x 1 picture, which cannot lie
    // inside it. The steps of 7 and 11 mix odd and even sizes.
    for (int w = 1; w <= 400; w += 7) {
        for (int h = 1; h <= 400; h += 11) {
            const Viewport v = fitViewport(w, h, 640, 480);
            ASSERT_GE(v.x, 0) << w << " x " << h;
            ASSERT_GE(v.y, 0) << w << " x " << h;
            ASSERT_LE(v.x + v.width, w) << w << " x " << h;
            ASSERT_LE(v.y + v.height, h) << w << " x " << h;
            // One side fills the window; the bars on either side differ by at most a pixel.
            ASSERT_TRUE(v.width == w || v.height == h) << w << " x " << h;
            // The bar on the far side less the one at x. With w = 400 and a picture 1 wide, x is
            // 199 and the other bar 200.
            ASSERT_LE(std::abs((w - v.width - v.x) - v.x), 1) << w << " x " << h;
            ASSERT_LE(std::abs((h - v.height - v.y) - v.y), 1) << w << " x " << h;
            // The shape is 4:3 to within the rounding of one side.
            ASSERT_LE(std::abs(v.width * 3 - v.height * 4), 4) << w << " x " << h;
        }
    }
}

// The font depends on the picture's height alone. The pairs 719/720 and 959/960 pin each limit to
// the pixel, with the limit itself already taking the larger font.
TEST(Viewport, HudFontGrowsWithThePicture) {
    const struct {
        int heightPx;
        HudFont font;
        const char* what;
    } cases[] = {
        {240, HudFont::Designed8x13, "half the designed size"},
        {480, HudFont::Designed8x13, "the designed 640 x 480"},
        {719, HudFont::Designed8x13, "just below 1.5 times"},
        {720, HudFont::Helvetica18, "1.5 times: 1280 x 720 fullscreen"},
        {959, HudFont::Helvetica18, "just below twice"},
        {960, HudFont::TimesRoman24, "twice the designed size"},
        {1080, HudFont::TimesRoman24, "full HD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hudFontFor(c.heightPx), c.font) << c.what;
    }
}

}  // namespace
}  // namespace quorvex
