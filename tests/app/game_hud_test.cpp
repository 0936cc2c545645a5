// The HUD in the real fonts: the banner's texts fit pictures of every shape,
// the threshold shows after its keys, and the menu does not spin.
#include <GL/gl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/hud_layout.h"
#include "app/hud_text.h"
#include "app/viewport.h"
#include "game_fixture.h"
#include "render/overlay_picture.h"

namespace quorvex {
namespace {

using GameHud = testing::GameFixture;

// The widest texts the banner shows in a game.
const char* const kWidestTexts[kHudFieldCount] = {"Tracked Markers: 6", "Balls left: 3",
                                                  "Time passed: 009999.999", "Score: 99999"};

// Windows of many shapes, with the designed 4:3 picture and an upright 3:4
// one (a phone filmed upright): the picture's rectangle in the window holds
// the four texts, none over another.
TEST_F(GameHud, BannerTextsFitEveryWindowAndPictureShape) {
    const struct {
        int windowW, windowH, pictureW, pictureH;
    } cases[] = {
        {640, 480, 640, 480},  {320, 240, 640, 480},  {400, 300, 640, 480},
        {240, 180, 640, 480},  {1280, 720, 640, 480}, {1920, 1080, 640, 480},
        {800, 800, 640, 480},  {300, 600, 640, 480},  {640, 480, 480, 640},
        {480, 640, 480, 640},  {360, 480, 480, 640},  {1280, 720, 480, 640},
        {1024, 768, 480, 640}, {320, 240, 480, 480},  {2560, 1440, 640, 480},
        {1280, 200, 640, 480}, {2560, 180, 640, 480}, {1280, 360, 480, 640},  // wide and short
    };
    for (const auto& c : cases) {
        const Viewport picture = fitViewport(c.windowW, c.windowH, c.pictureW, c.pictureH);
        SCOPED_TRACE("window " + std::to_string(c.windowW) + " x " + std::to_string(c.windowH) +
                     ", picture " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height));
        const HudLayout layout =
            layoutHud(picture.width, picture.height, kWidestTexts, &hudTextWidth);
        for (int i = 0; i < kHudFieldCount; ++i) {
            const int wi = hudTextWidth(layout.font, kWidestTexts[i]);
            EXPECT_TRUE(
                hudTextInside(layout.font, layout.place[i], wi, picture.width, picture.height))
                << kWidestTexts[i] << " at " << layout.place[i].xPx << ", "
                << layout.place[i].baselinePx << ", " << wi << " px wide";
            for (int j = i + 1; j < kHudFieldCount; ++j) {
                EXPECT_FALSE(hudTextsOverlap(layout.font, layout.place[i], wi, layout.place[j],
                                             hudTextWidth(layout.font, kWidestTexts[j])))
                    << kWidestTexts[i] << " / " << kWidestTexts[j];
            }
        }
    }
}

// The ink of each font stays within the metrics the layout reckons with:
// drawn at a known baseline, no lit pixel above its ascent or below its
// descent.
TEST_F(GameHud, FontInkStaysWithinItsMetrics) {
    const char* const text = "Tracked Markers: 6 Balls left Time passed: 0123456789 Score: gjpqy";
    scene()->setWindow(nullptr);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (HudFont font : {HudFont::Helvetica10, HudFont::Designed8x13, HudFont::Helvetica18,
                         HudFont::TimesRoman24}) {
        SCOPED_TRACE(static_cast<int>(font));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 0);
        const int baselineFromBottom = 240;  // y = 0 in the window's middle
        drawHudText(-0.95f, 0.0f, 0.0f, text, font);
        glFinish();
        std::vector<unsigned char> rgb(640 * 480 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int top = -1, bottom = 480;  // rows from the bottom holding ink
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (rgb[3 * (y * 640 + x)] > 128) {
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
            }
        }
        ASSERT_GE(top, 0) << "nothing drawn";
        const FontMetrics m = fontMetrics(font);
        EXPECT_LE(top - baselineFromBottom + 1, m.ascentPx) << "ink above the ascent";
        EXPECT_LE(baselineFromBottom - bottom, m.descentPx) << "ink below the descent";
    }
    scene()->setWindow(app->getWindow());
}

// The banner drawn in small windows and in wide, short ones (the picture
// keeps its shape in the middle), read back over black: the font and rows
// are those the layout rules give such a picture, every yellow pixel lies in
// the picture's rectangle and in the ink box of one of the four texts at the
// places the layout chose, and every text has ink in its box. A banner drawn
// for the window's size instead of the picture's, or at the designed places
// whatever the size, puts ink outside them.
TEST_F(GameHud, TheBannerDrawnInSmallAndWideShortWindows) {
    startGame();
    passes(1);
    scene()->overlays().getGoodLuck()->setAlpha(0.0f);
    const struct {
        int windowW, windowH;
        HudFont font;
        int rows;
        const char* what;
    } cases[] = {
        {640, 480, HudFont::Designed8x13, 1, "the designed size"},
        {320, 240, HudFont::Helvetica10, 2, "half the designed size"},
        {400, 300, HudFont::Helvetica10, 1, "smaller: one row still holds"},
        {640, 200, HudFont::Helvetica10, 2, "wide and short: a 267 x 200 picture"},
        {640, 180, HudFont::Helvetica10, 2, "wider and shorter: 240 x 180"},
        {200, 480, HudFont::Helvetica10, 2, "narrow and tall: 200 x 150"},
    };
    scene()->setWindow(nullptr);  // drawn into the back buffer, read from there
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "window " << c.windowW << " x " << c.windowH << ", " << c.what);
        scene()->resize(c.windowW, c.windowH);
        const Viewport picture = fitViewport(c.windowW, c.windowH, kWindowWidth, kWindowHeight);
        // The whole window cleared: the scene keeps its drawing to the picture.
        glPushAttrib(GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        scene()->hud().draw(rules(), app->getDeskState(), scene()->overlays());
        glFinish();
        std::vector<unsigned char> rgb(kWindowWidth * kWindowHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());

        const HudLayout& layout = scene()->hud().getLayout();
        EXPECT_EQ(layout.font, c.font);
        EXPECT_EQ(layout.rows, c.rows);
        // The texts as drawn, and their ink boxes in the window's pixels
        // (rows counted up from the bottom, as GL reads them).
        char time[30];
        formatTime(time, rules().getTimePassed());
        const std::string texts[kHudFieldCount] = {
            "Tracked Markers: " + std::to_string(app->getTracker()->trackedCount()),
            "Balls left: " + std::to_string(rules().getBallsShown()),
            std::string("Time passed: ") + time, "Score: " + std::to_string(rules().getScore())};
        const FontMetrics m = fontMetrics(layout.font);
        cv::Rect boxes[kHudFieldCount];
        for (int i = 0; i < kHudFieldCount; ++i) {
            const int width = hudTextWidth(layout.font, texts[i].c_str());
            EXPECT_TRUE(
                hudTextInside(layout.font, layout.place[i], width, picture.width, picture.height))
                << texts[i];
            const int baselineUp = picture.y + picture.height - layout.place[i].baselinePx;
            boxes[i] = cv::Rect(picture.x + layout.place[i].xPx, baselineUp - m.descentPx, width,
                                m.ascentPx + m.descentPx);
        }
        int outside = 0, outsidePicture = 0;
        int inked[kHudFieldCount] = {};
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) {
                const unsigned char* p = &rgb[3 * (y * kWindowWidth + x)];
                if (!(p[0] > 200 && p[1] > 200 && p[2] < 80)) {
                    continue;
                }
                outsidePicture += !cv::Rect(picture.x, picture.y, picture.width, picture.height)
                                       .contains(cv::Point(x, y));
                bool inABox = false;
                for (int i = 0; i < kHudFieldCount; ++i) {
                    if (boxes[i].contains(cv::Point(x, y))) {
                        ++inked[i];
                        inABox = true;
                    }
                }
                outside += !inABox;
            }
        }
        EXPECT_EQ(outsidePicture, 0) << "yellow pixels outside the picture";
        EXPECT_EQ(outside, 0) << "yellow pixels outside the texts' boxes";
        for (int i = 0; i < kHudFieldCount; ++i) {
            EXPECT_GT(inked[i], 10) << texts[i] << ": no ink in its box";
            for (int j = i + 1; j < kHudFieldCount; ++j) {
                EXPECT_FALSE((boxes[i] & boxes[j]).area() > 0) << texts[i] << " / " << texts[j];
            }
        }
    }
    scene()->resize(kWindowWidth, kWindowHeight);
    scene()->setWindow(app->getWindow());
}

// Yellow pixels of the threshold notice's corner of the picture, read back
// from a HUD drawn over black.
int noticeInk(Scene* scene, const GameRules& rules, const DeskState& desk) {
    scene->setWindow(nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->hud().draw(rules, desk, scene->overlays());
    glFinish();
    std::vector<unsigned char> rgb(320 * 60 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 320, 60, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int yellow = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        yellow += rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] < 80;
    }
    return yellow;
}

// q, w and a show the threshold at the bottom left for a moment, also when
// The window cannot be made too small for the HUD: the picture fitted in it
// stays at least kMinPictureWidthPx wide (the virtual desk's picture is 4:3).
TEST_F(GameHud, TheWindowKeepsRoomForTheHud) {
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(app->getWindow(), &width, &height);
    EXPECT_EQ(width, kMinPictureWidthPx);
    EXPECT_EQ(height, kMinPictureWidthPx * 3 / 4);
}

// q wraps the level round (w stops at 0); nothing shows there before a key.
TEST_F(GameHud, ThresholdShowsAfterItsKeys) {
    startGame();
    passes(1);
    // The good-luck picture would cover the corner while it fades.
    scene()->overlays().getGoodLuck()->setAlpha(0.0f);
    EXPECT_FALSE(scene()->hud().isThresholdNoticeVisible(clockMs(clockSeconds)));
    EXPECT_EQ(noticeInk(scene(), rules(), app->getDeskState()), 0) << "a notice before any key";
    scene()->setWindow(app->getWindow());

    MarkerTracker* tracker = app->getTracker();
    const struct {
        SDL_Keycode key;
        int levelBefore;  // -1: automatic
        const char* text;
    } cases[] = {
        {SDLK_q, -1, "Threshold 130"},         {SDLK_w, 130, "Threshold 120"},
        {SDLK_q, 250, "Threshold 4"},          {SDLK_w, 5, "Threshold 0"},  // lowering stops at 0
        {SDLK_a, 130, "Threshold: automatic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.levelBefore < 0) {
            tracker->setAutomaticThreshold();
        } else {
            tracker->setThreshold(c.levelBefore);
        }
        tap(c.key);
        passes(1);
        char shown[32];
        formatThreshold(shown, app->getDeskState().threshold);
        EXPECT_STREQ(shown, c.text);
        EXPECT_TRUE(scene()->hud().isThresholdNoticeVisible(clockMs(clockSeconds)));
        const HudPlace place = scene()->hud().getThresholdPlace();
        EXPECT_TRUE(hudTextInside(scene()->hud().getThresholdFont(), place,
                                  hudTextWidth(scene()->hud().getThresholdFont(), shown),
                                  scene()->getWidth(), scene()->getHeight()));
        EXPECT_GT(noticeInk(scene(), rules(), app->getDeskState()), 40) << "no notice drawn";
        scene()->setWindow(app->getWindow());
    }
    // The notice goes two seconds after the last key, on the game's clock.
    clockSeconds += 1.99;
    passes(1);
    EXPECT_GT(noticeInk(scene(), rules(), app->getDeskState()), 40) << "gone too soon";
    scene()->setWindow(app->getWindow());
    clockSeconds += 0.02;
    passes(1);
    EXPECT_FALSE(scene()->hud().isThresholdNoticeVisible(clockMs(clockSeconds)));
    EXPECT_EQ(noticeInk(scene(), rules(), app->getDeskState()), 0) << "still shown";
    scene()->setWindow(app->getWindow());
}

// Window events that reach the queue from outside the test. The GL tests
// share one X display: other programs' windows come and go over this one
// (an expose, the pointer entering or leaving), and each such event is rightly
// a reason to redraw, so a pass during which one came proves nothing.
class OutsideWindowEvents {
  public:
    OutsideWindowEvents() { SDL_AddEventWatch(&count, this); }
    ~OutsideWindowEvents() { SDL_DelEventWatch(&count, this); }
    OutsideWindowEvents(const OutsideWindowEvents&) = delete;
    OutsideWindowEvents& operator=(const OutsideWindowEvents&) = delete;
    int seen = 0;

  private:
    static int count(void* self, SDL_Event* event) {
        if (event->type == SDL_WINDOWEVENT) {
            ++static_cast<OutsideWindowEvents*>(self)->seen;
        }
        return 0;
    }
};

// The menu on the test clock: nothing in it moves, so it is drawn again at
// most ten times a second, and at once after a key or a window event.
TEST_F(GameHud, TheMenuRedrawsOnlyOnChangesOrTenTimesASecond) {
    ASSERT_EQ(rules().getMode(), Mode::Menu);
    OutsideWindowEvents outside;
    passes(1);
    const long start = scene()->getFramesDrawn();
    outside.seen = 0;
    // 120 passes in two seconds, nothing happening.
    for (int i = 0; i < 120; ++i) {
        clockSeconds += 1.0 / 60.0;
        passes(1);
    }
    const long idle = scene()->getFramesDrawn() - start;
    EXPECT_GE(idle, 18) << "about ten a second";
    EXPECT_LE(idle, 21 + outside.seen);
    // A pass 1 ms on, with nothing happening, draws nothing; one that an
    // outside window event reached is tried again (20 tries are 20 ms, well
    // before the next periodic redraw).
    const auto quietPassDrawsNothing = [&] {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const long before = scene()->getFramesDrawn();
            outside.seen = SDL_HasEvent(SDL_WINDOWEVENT) ? 1 : 0;
            clockSeconds += 0.001;
            passes(1);
            if (outside.seen == 0) {
                return scene()->getFramesDrawn() == before;
            }
        }
        ADD_FAILURE() << "outside window events in every one of 20 passes";
        return false;
    };
    const struct {
        const char* name;
        std::function<void()> happen;
    } changes[] = {
        {"a key", [] { tap(SDLK_l); }},
        {"an expose",
         [] {
             SDL_Event event;
             SDL_zero(event);
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_EXPOSED;
             SDL_PushEvent(&event);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        clockSeconds += 0.2;
        passes(1);  // the periodic redraw
        EXPECT_TRUE(quietPassDrawsNothing()) << "nothing changed";
        const long before = scene()->getFramesDrawn();
        change.happen();
        clockSeconds += 0.001;
        passes(1);
        EXPECT_EQ(scene()->getFramesDrawn(), before + 1) << "drawn at once";
    }
    // Back from a game the menu shows the result at once.
    startGame();
    const long inGame = scene()->getFramesDrawn();
    tap(SDLK_m);
    passes(1);
    EXPECT_EQ(scene()->getFramesDrawn(), inGame + 1);
}

// The menu, paced as the game runs it: it sleeps between its redraws, so a
// real second holds about ten passes, not a spinning loop's hundreds (the
// count, not the time a pass takes, is what is checked).
class PacedMenu : public testing::GameFixture {
  protected:
    Options startOptions() const override {
        Options options = GameFixture::startOptions();
        options.unpaced = false;
        return options;
    }
};

TEST_F(PacedMenu, SleepsBetweenItsRedraws) {
    ASSERT_EQ(rules().getMode(), Mode::Menu);
    app->setClock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int count = 0;
    while (Clock::now() - start < std::chrono::seconds(1)) {
        ASSERT_TRUE(app->runPass());
        ++count;
    }
    EXPECT_LE(count, 15) << "menu passes in one second";
    EXPECT_GE(count, 1);
}

}  // namespace
}  // namespace quorvex
