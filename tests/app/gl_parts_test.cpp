// The scene's parts driven on their own in a real context: the camera picture,
// the window coordinates, the overlays and the HUD fed a desk filled by hand.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "app/camera_picture.h"
#include "app/desk_state.h"
#include "app/game_rules.h"
#include "app/hud.h"
#include "app/overlays.h"
#include "app/window_coordinates.h"
#include "gl_window.h"

namespace quorvex {
namespace {

using testing::GlWindow;

constexpr int kColourTolerance = 3;

class SceneParts : public ::testing::Test {
  protected:
    void SetUp() override {
        glViewport(0, 0, GlWindow::kWidth, GlWindow::kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    GlWindow window;
};

// Grey frames draw as grey; frames of another depth or channel count draw
// nothing, and the pixel zoom and unpacking are left as they were.
TEST_F(SceneParts, TheCameraPictureTakesGreyAndBgrFramesOnly) {
    CameraPicture picture;
    picture.setViewport(GlWindow::kWidth, GlWindow::kHeight);
    const struct {
        const char* what;
        cv::Mat frame;
        int level;  // the red level shown in the middle; 0: nothing drawn
    } cases[] = {
        {"grey", cv::Mat(120, 160, CV_8UC1, cv::Scalar(90)), 90},
        {"BGR", cv::Mat(120, 160, CV_8UC3, cv::Scalar(10, 20, 200)), 200},
        {"16-bit grey", cv::Mat(120, 160, CV_16UC1, cv::Scalar(40000)), 0},
        {"four channels", cv::Mat(120, 160, CV_8UC4, cv::Scalar(200, 200, 200, 255)), 0},
        {"empty", cv::Mat(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glPixelZoom(1.5f, 0.5f);
        picture.draw(c.frame);
        GLfloat zoom[2] = {0.0f, 0.0f};
        glGetFloatv(GL_ZOOM_X, &zoom[0]);
        glGetFloatv(GL_ZOOM_Y, &zoom[1]);
        EXPECT_EQ(zoom[0], 1.5f);
        EXPECT_EQ(zoom[1], 0.5f);
        glPixelZoom(1.0f, 1.0f);
        EXPECT_NEAR(GlWindow::readPixel(320, 240).r, c.level, kColourTolerance);
        GLint alignment = 0, rowLength = -1;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        EXPECT_EQ(alignment, 2);
        EXPECT_EQ(rowLength, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

TEST_F(SceneParts, WindowCoordinatesGiveBothMatricesBack) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2, 0, 3, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.0f);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
    {
        const WindowCoordinates across;
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[12], 0.0f);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[12], 0.0f);
    }
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], projectionBefore[i]) << "projection element " << i;
        EXPECT_EQ(modelview[i], modelviewBefore[i]) << "modelview element " << i;
    }
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_PROJECTION);
}

// Without pictures the overlays draw nothing; the fade runs its ten frames
// and stops.
TEST_F(SceneParts, OverlaysWithoutPicturesAndTheFade) {
    Overlays overlays;
    EXPECT_FALSE(overlays.isFading());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    overlays.drawPictures(1.0f);
    EXPECT_EQ(GlWindow::readPixel(320, 240).g, 255) << "no picture, nothing drawn";
    overlays.startFade();
    int frames = 0;
    while (overlays.isFading() && frames < 100) {
        glClear(GL_COLOR_BUFFER_BIT);
        const float level = overlays.getFadeLevel();
        overlays.drawFadeMask();
        EXPECT_EQ(overlays.getMaskAlpha(), level);
        EXPECT_NEAR(GlWindow::readPixel(320, 240).g, 255.0f * (1.0f - level), kColourTolerance);
        ++frames;
    }
    EXPECT_EQ(frames, 10);
}

// The HUD shows what the desk says, with no tracker behind it: the tracked
// count in the banner's text and each card's light in the strip.
TEST_F(SceneParts, TheHudShowsTheDeskItIsGiven) {
    Hud hud;
    hud.setPictureSize(GlWindow::kWidth, GlWindow::kHeight);
    Overlays noPictures;
    GameRules rules;
    rules.startGame();
    DeskState desk;
    desk.lights.light[0] = CardLight::Seen;
    desk.lights.light[4] = CardLight::Pressed;
    desk.lights.light[2] = CardLight::Held;
    const struct {
        int card;
        GlWindow::Rgb colour;  // over black
    } boxes[] = {
        {0, {22, 141, 43}},  // green at 0.85
        {1, {23, 23, 23}},   // dim grey at 0.6
        {4, {230, 126, 0}},  // orange at 0.9
        {2, {33, 98, 206}},  // blue at 0.85
    };
    hud.draw(rules, desk, noPictures);
    for (const auto& b : boxes) {
        SCOPED_TRACE(kGameCards[b.card].name);
        const CardBox& box = hud.getCardStripLayout().box[b.card];
        const GlWindow::Rgb seen =
            GlWindow::readPixel(box.xPx + 1, GlWindow::kHeight - 1 - (box.yPx + box.heightPx / 2));
        EXPECT_NEAR(seen.r, b.colour.r, kColourTolerance);
        EXPECT_NEAR(seen.g, b.colour.g, kColourTolerance);
        EXPECT_NEAR(seen.b, b.colour.b, kColourTolerance);
    }
    // The banner's first text grows with the tracked count.
    auto trackedTextInk = [&](int count) {
        desk.trackedCount = count;
        glClear(GL_COLOR_BUFFER_BIT);
        hud.draw(rules, desk, noPictures);
        const HudPlace place = hud.getLayout().place[kHudTracked];
        int ink = 0;
        for (int x = place.xPx; x < place.xPx + 200; ++x) {
            ink += GlWindow::readPixel(x, GlWindow::kHeight - place.baselinePx + 3).b < 80 &&
                   GlWindow::readPixel(x, GlWindow::kHeight - place.baselinePx + 3).r > 200;
        }
        return ink;
    };
    EXPECT_NE(trackedTextInk(1), trackedTextInk(11));
    hud.setNow(5000);
    EXPECT_FALSE(hud.isThresholdNoticeVisible(5000));
    EXPECT_LT(hud.getThresholdPlace().xPx, 0) << "no notice before a key";
    hud.showThresholdNotice(5000);
    hud.draw(rules, desk, noPictures);
    EXPECT_GE(hud.getThresholdPlace().xPx, 0);
    // On the HUD's clock, not the wall's: gone 2 s later.
    hud.setNow(7000);
    hud.draw(rules, desk, noPictures);
    EXPECT_LT(hud.getThresholdPlace().xPx, 0) << "still shown";
}

}  // namespace
}  // namespace quorvex
