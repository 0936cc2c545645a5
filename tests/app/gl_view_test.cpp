// What the scene draws, read back from the window: the camera picture, the
// table over the table marker, the start-of-game fade, the HUD and the menu.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <opencv2/core.hpp>

#include "app/camera_picture.h"
#include "app/desk_state.h"
#include "app/game_rules.h"
#include "app/hud.h"
#include "app/hud_text.h"
#include "app/scene.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "gl_window.h"
#include "physics/physics_world.h"
#include "physics/table.h"
#include "render/overlay_picture.h"
#include "sources/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using testing::GlWindow;

// Colour difference allowed for blending and 8-bit rounding (levels).
constexpr int kColourTolerance = 3;

struct Picture {
    std::vector<unsigned char> rgb;  // window pixels, bottom row first
    const unsigned char* at(int x, int y) const { return &rgb[3 * (y * 640 + x)]; }
};

Picture readWindow() {
    Picture picture;
    picture.rgb.resize(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

bool isYellow(const unsigned char* p) {
    return p[0] > 200 && p[1] > 200 && p[2] < 80;
}

int countYellow(const Picture& picture, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += isYellow(picture.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// A scene with its whole table over a still camera picture (BGR, stored
// bottom row first), as the program builds it.
class SceneView : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chdir(QUORVEX_SOURCE_DIR "/data"), 0); }

    void build(const cv::Mat& picture) {
        frame = picture.clone();
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(readMarkerConfig("marker.cfg"));
        scene = std::make_unique<Scene>(640, 480, CameraModel(), &table);
        ::testing::internal::CaptureStdout();  // the loading messages
        scene->loadPictures("../data/");
        ::testing::internal::GetCapturedStdout();
        tracker.processFrame(frame);
        deskState = readDesk(tracker);
    }

    GlWindow window;
    cv::Mat frame;  // the camera frame, stored bottom row first
    MarkerTracker tracker;
    DeskState deskState;  // what the tracker saw in `frame`
    PhysicsWorld physics;
    Table table{&physics};
    std::unique_ptr<Scene> scene;
};

cv::Mat plainPicture(int width, int height, cv::Vec3b bgr) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
}

// Quadrants in stored order: rows below half red (left) and green (right),
// rows above blue (left) and white (right). Row 0 lands at the bottom.
cv::Mat quadrantPicture(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const bool right = c >= width / 2, top = r >= height / 2;
            cv::Vec3b bgr = !top ? (right ? cv::Vec3b(0, 255, 0) : cv::Vec3b(0, 0, 255))
                                 : (right ? cv::Vec3b(255, 255, 255) : cv::Vec3b(255, 0, 0));
            picture.at<cv::Vec3b>(r, c) = bgr;
        }
    }
    return picture;
}

TEST_F(SceneView, TheCameraPictureFillsTheWindowAtAnySize) {
    const struct {
        int width, height;
    } sizes[] = {
        {640, 480},  // zoom 1
        {320, 240},  // zoom 2
        {321, 241},  // rows of 963 bytes: not a multiple of 4
        {162, 120},  // rows of 486 bytes
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        build(quadrantPicture(size.width, size.height));
        scene->showMode(Mode::Game);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        CameraPicture picture;
        picture.setViewport(640, 480);
        picture.draw(frame);
        const Picture shown = readWindow();
        const struct {
            int x, y;
            unsigned char r, g, b;
        } probes[] = {
            {10, 10, 255, 0, 0},       {200, 150, 255, 0, 0},     {630, 10, 0, 255, 0},
            {440, 200, 0, 255, 0},     {10, 470, 0, 0, 255},      {250, 300, 0, 0, 255},
            {630, 470, 255, 255, 255}, {400, 300, 255, 255, 255},
        };
        for (const auto& probe : probes) {
            const unsigned char* p = shown.at(probe.x, probe.y);
            EXPECT_NEAR(p[0], probe.r, kColourTolerance) << "at " << probe.x << "," << probe.y;
            EXPECT_NEAR(p[1], probe.g, kColourTolerance) << "at " << probe.x << "," << probe.y;
            EXPECT_NEAR(p[2], probe.b, kColourTolerance) << "at " << probe.x << "," << probe.y;
        }
        scene.reset();
    }
}

// A window of another shape keeps the picture 4:3: a 640 x 360 window (the
// lower part of the test window) shows it 480 x 360 from column 80, with
// dark bars on both sides that neither the picture nor the HUD reaches.
TEST_F(SceneView, AWideWindowGetsPillarboxBars) {
    build(quadrantPicture(640, 480));
    scene->showMode(Mode::Game);
    scene->overlays().getGoodLuck()->setAlpha(0.0f);
    scene->resize(640, 360);
    GameRules rules;
    rules.startGame();
    for (int pass = 0; pass < 11; ++pass) {
        scene->drawFrame(frame, rules, deskState);  // ten frames of fade, then the plain picture
    }
    const Picture shown = readWindow();
    const struct {
        int x, y;
        unsigned char r, g, b;
        const char* what;
    } probes[] = {
        {40, 10, 0, 0, 0, "left bar, bottom"},
        {40, 350, 0, 0, 0, "left bar, banner height"},
        {600, 10, 0, 0, 0, "right bar, bottom"},
        {600, 350, 0, 0, 0, "right bar, top"},
        {79, 100, 0, 0, 0, "last bar column"},
        {80, 10, 255, 0, 0, "picture's first column"},
        {300, 100, 255, 0, 0, "lower left quadrant"},
        {559, 10, 0, 255, 0, "picture's last column"},
        {340, 100, 0, 255, 0, "lower right quadrant"},
        {100, 250, 0, 0, 255, "upper left quadrant"},
        {540, 250, 255, 255, 255, "upper right quadrant"},
    };
    for (const auto& probe : probes) {
        const unsigned char* p = shown.at(probe.x, probe.y);
        EXPECT_NEAR(p[0], probe.r, kColourTolerance) << probe.what;
        EXPECT_NEAR(p[1], probe.g, kColourTolerance) << probe.what;
        EXPECT_NEAR(p[2], probe.b, kColourTolerance) << probe.what;
    }
    // The HUD's text lies inside the picture: yellow in its banner, none in the bars.
    EXPECT_GT(countYellow(shown, 80, 324, 560, 360), 100);
    EXPECT_EQ(countYellow(shown, 0, 0, 80, 480) + countYellow(shown, 560, 0, 640, 480), 0);
}

TEST_F(SceneView, TheTableStandsOnTheTrackedTableMarker) {
    cv::Mat desk = plainPicture(640, 480, {150, 160, 170});
    cv::Point2f corners[4];
    ASSERT_TRUE(
        renderMarker(desk, kTableMarkerCode, 0.08f, viewPose(0, 0, 0.5f, 0, 0.6f, 0), corners));
    build(desk);
    ASSERT_TRUE(tracker.isTracked(kTableMarkerCode));
    scene->showMode(Mode::Game);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->drawAugmentedView(frame, deskState);
    const Picture shown = readWindow();
    // Around the marker the table covers the desk.
    int changed = 0;
    for (int y = 140; y < 340; ++y) {
        for (int x = 220; x < 420; ++x) {
            const unsigned char* p = shown.at(x, y);
            changed += (std::abs(p[0] - 170) + std::abs(p[1] - 160) + std::abs(p[2] - 150)) > 30;
        }
    }
    EXPECT_GT(changed, 200 * 200 / 4);
}

TEST_F(SceneView, WithoutTheTableMarkerOnlyThePictureShows) {
    build(plainPicture(640, 480, {150, 160, 170}));
    ASSERT_FALSE(tracker.isTracked(kTableMarkerCode));
    scene->showMode(Mode::Game);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->drawAugmentedView(frame, deskState);
    const Picture shown = readWindow();
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 7) {
            const unsigned char* p = shown.at(x, y);
            ASSERT_NEAR(p[0], 170, kColourTolerance) << x << "," << y;
            ASSERT_NEAR(p[1], 160, kColourTolerance) << x << "," << y;
            ASSERT_NEAR(p[2], 150, kColourTolerance) << x << "," << y;
        }
    }
}

// Ten frames of mask after a start: alpha 1.0 down to 0.1, each darkening a
// white window to (1 - alpha).
TEST_F(SceneView, TheStartFadeDarkensTenFrames) {
    build(plainPicture(640, 480, {255, 255, 255}));
    scene->showMode(Mode::Game);
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_NE(scene->overlays().getFadeLevel(), 0.0f);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->overlays().drawFadeMask();
        const float alpha = 1.0f - 0.1f * static_cast<float>(frame);
        EXPECT_NEAR(scene->overlays().getMaskAlpha(), alpha, 1e-5);
        const Picture shown = readWindow();
        EXPECT_NEAR(shown.at(320, 240)[0], 255.0f * (1.0f - alpha), kColourTolerance);
    }
    EXPECT_EQ(scene->overlays().getFadeLevel(), 0.0f) << "the tenth step clamps at zero";
}

TEST_F(SceneView, TheHudBannerAndItsYellowRows) {
    build(plainPicture(640, 480, {0, 0, 0}));
    scene->showMode(Mode::Game);  // the game's GL state; the HUD is drawn on its own
    Hud hud;
    Overlays noPictures;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GameRules rules;
    rules.startGame();
    rules.advanceFrame(0.0, 0);
    hud.draw(rules, deskState, noPictures);
    const Picture shown = readWindow();
    // Blue at half opacity on the left, yellow at a fifth on the right.
    const unsigned char* left = shown.at(1, 478);
    EXPECT_NEAR(left[0], 0, kColourTolerance);
    EXPECT_NEAR(left[2], 128, kColourTolerance);
    const unsigned char* right = shown.at(638, 478);
    EXPECT_NEAR(right[0], 51, kColourTolerance);
    EXPECT_NEAR(right[1], 51, kColourTolerance);
    EXPECT_NEAR(right[2], 0, kColourTolerance);
    // Text rows at y = 0.9 (window row 456) and 0.85 (row 444), as columns
    // start at x = -0.9, -0.3 and 0.3 (pixels 32, 224 and 416).
    EXPECT_GT(countYellow(shown, 32, 454, 200, 468), 40) << "Tracked Markers";
    EXPECT_GT(countYellow(shown, 224, 454, 400, 468), 40) << "Balls left";
    EXPECT_GT(countYellow(shown, 416, 454, 640, 468), 40) << "Time passed";
    EXPECT_GT(countYellow(shown, 416, 442, 640, 453), 20) << "Score";
    EXPECT_EQ(countYellow(shown, 0, 0, 640, 380), 0) << "nothing yellow below the banner";
}

// A negative count reads "0": the balls text of -1 is drawn exactly as 0.
TEST_F(SceneView, NegativeBallsShowAsZero) {
    build(plainPicture(640, 480, {0, 0, 0}));
    scene->showMode(Mode::Game);
    Hud hud;
    Overlays noPictures;
    auto ballsText = [&](int balls) {
        GameRules rules;
        rules.startGame();
        while (rules.getBallsLeft() > balls) {
            rules.loseBall();
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hud.draw(rules, deskState, noPictures);
        const Picture shown = readWindow();
        std::vector<unsigned char> region;
        for (int y = 450; y < 470; ++y) {
            region.insert(region.end(), shown.at(224, y), shown.at(400, y));
        }
        return region;
    };
    const auto zero = ballsText(0);
    EXPECT_EQ(ballsText(-1), zero);
    EXPECT_NE(ballsText(2), zero);
}

// The menu shows the result only once a game has measured some time.
TEST_F(SceneView, TheMenuShowsTheResultAfterAGame) {
    build(plainPicture(640, 480, {0, 0, 0}));
    GameRules rules;
    auto resultRows = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->menu().draw(rules, 640, 480);
        return countYellow(readWindow(), 0, 35, 640, 90);
    };
    const int before = resultRows();
    scene->showMode(Mode::Game);
    rules.startGame();
    rules.advanceFrame(0.02, 0);  // one pass of 20 ms played
    scene->showMode(Mode::Menu);
    rules.stopGame();
    ASSERT_GT(rules.getTimePassed(), 0.0f);
    EXPECT_GT(resultRows(), before + 100);
}

TEST(HudTime, TenCharactersThreeDecimals) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "000000.000"},      {3.5f, "000003.500"},        {61.25f, "000061.250"},
        {123456.5f, "123456.500"}, {1234567.0f, "1234567.000"},  // wider than ten, never cut
    };
    for (const auto& c : cases) {
        char text[30];
        formatTime(text, c.seconds);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
}  // namespace quorvex
