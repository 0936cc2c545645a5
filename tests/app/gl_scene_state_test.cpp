// GL state that the scene sets for each mode, checked in a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/camera_projection.h"
#include "app/scene.h"
#include "app/viewport.h"
#include "gl_window.h"

namespace quorvex {
namespace {

class SceneGlState : public ::testing::Test {
  protected:
    testing::GlWindow window;  // the context first: the scene is made in it
    Scene scene{640, 480, CameraModel(), nullptr};
};

bool enabled(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

TEST_F(SceneGlState, StopGameTurnsLightingDepthAndBlendingOff) {
    scene.showMode(Mode::Game);
    scene.showMode(Mode::Menu);
    EXPECT_FALSE(enabled(GL_LIGHTING));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_BLEND));
}

TEST_F(SceneGlState, StartGameTurnsThemOnWithLightZeroAndColourMaterial) {
    scene.showMode(Mode::Game);
    EXPECT_TRUE(enabled(GL_LIGHTING));
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_TRUE(enabled(GL_LIGHT0));
    EXPECT_TRUE(enabled(GL_COLOR_MATERIAL));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

// Game mode's projection stack holds a 45-degree perspective with the
// picture's aspect and planes 0.5 and 150, and stays selected. The viewport
// is the largest centred 4:3 rectangle of the window.
TEST_F(SceneGlState, GameResizeLeavesThePerspectiveSelected) {
    scene.showMode(Mode::Game);
    const struct {
        int w, h;
        int viewport[4];
    } sizes[] = {
        {640, 480, {0, 0, 640, 480}},     // the designed window
        {800, 600, {0, 0, 800, 600}},     // larger, same shape
        {300, 500, {0, 137, 300, 225}},   // tall: letterbox
        {1280, 720, {160, 0, 960, 720}},  // 16:9: pillarbox
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        glMatrixMode(GL_MODELVIEW);
        scene.resize(size.w, size.h);

        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_PROJECTION);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(viewport[i], size.viewport[i]) << "viewport element " << i;
        }

        const double aspect = static_cast<double>(size.viewport[2]) / size.viewport[3];
        const double f = 1.0 / std::tan(45.0 / 2.0 * M_PI / 180.0);
        const double nearPlane = 0.5, farPlane = 150.0;
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        EXPECT_NEAR(m[0], f / aspect, 1e-5);
        EXPECT_NEAR(m[5], f, 1e-5);
        EXPECT_NEAR(m[10], (farPlane + nearPlane) / (nearPlane - farPlane), 1e-5);
        EXPECT_NEAR(m[11], -1.0, 1e-9);
        EXPECT_NEAR(m[14], 2 * farPlane * nearPlane / (nearPlane - farPlane), 1e-5);
        EXPECT_NEAR(m[15], 0.0, 1e-9);
    }
}

TEST_F(SceneGlState, MenuResizeLeavesTheUnitOrthographicView) {
    scene.resize(800, 600);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // gluOrtho2D(0, 1, 0, 1): x' = 2x - 1, y' = 2y - 1.
    EXPECT_NEAR(m[0], 2.0, 1e-9);
    EXPECT_NEAR(m[5], 2.0, 1e-9);
    EXPECT_NEAR(m[12], -1.0, 1e-9);
    EXPECT_NEAR(m[13], -1.0, 1e-9);
}

TEST_F(SceneGlState, ZeroHeightBecomesOne) {
    scene.resize(640, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A 640 x 1 window holds a one-pixel picture in its middle.
    EXPECT_EQ(viewport[0], 319);
    EXPECT_EQ(viewport[2], 1);
    EXPECT_EQ(viewport[3], 1);
    EXPECT_EQ(scene.getHeight(), 1);
    EXPECT_EQ(scene.getProjection()[5], 800.0f);
}

// Made in its context, the scene's GL calls take effect at once: the menu's
// state, the viewport and the unit orthographic view, before any resize.
TEST(SceneConstruction, SetsTheMenusGlStateInItsContext) {
    testing::GlWindow window;
    glViewport(0, 0, 10, 10);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const Scene scene(800, 600, CameraModel::forPicture(640, 480, 400.0f), nullptr);
    EXPECT_EQ(scene.getMode(), Mode::Menu);
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0, 1e-9);
    EXPECT_NEAR(m[12], -1.0, 1e-9);
}

// The camera projection the augmented view loads is the one for the
// viewport the window leaves the picture.
TEST_F(SceneGlState, TheProjectionFollowsTheWindowSize) {
    const struct {
        int width, height;  // the window
        int shownHeight;    // the height the scene keeps (0 counts as 1)
    } sizes[] = {{640, 480, 480}, {1280, 720, 720}, {1280, 1024, 1024}, {640, 0, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        scene.resize(size.width, size.height);
        const Viewport view = fitViewport(size.width, size.height, 640, 480);
        EXPECT_EQ(scene.getWidth(), view.width);
        EXPECT_EQ(scene.getHeight(), view.height);
        EXPECT_EQ(scene.getWindowWidth(), size.width);
        EXPECT_EQ(scene.getWindowHeight(), size.shownHeight);
        float expected[16];
        cameraProjection(CameraModel(), view.width, view.height, expected);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(scene.getProjection()[i], expected[i]) << "element " << i;
        }
    }
}

TEST_F(SceneGlState, TheProjectionDoesNotDependOnTheMode) {
    float menu[16];
    std::copy(scene.getProjection(), scene.getProjection() + 16, menu);
    scene.showMode(Mode::Game);
    ASSERT_EQ(scene.getMode(), Mode::Game);
    EXPECT_TRUE(std::equal(menu, menu + 16, scene.getProjection()));
}

TEST_F(SceneGlState, StartAndStopSwitchTheModeAndAGameStartsTheFade) {
    EXPECT_EQ(scene.getMode(), Mode::Menu);
    EXPECT_EQ(scene.overlays().getFadeLevel(), 0.0f);
    scene.showMode(Mode::Game);
    EXPECT_EQ(scene.getMode(), Mode::Game);
    EXPECT_EQ(scene.overlays().getFadeLevel(), 1.0f);
    scene.showMode(Mode::Menu);
    EXPECT_EQ(scene.getMode(), Mode::Menu);
    // Stopping keeps the fade where it was; the next start raises it again.
    EXPECT_EQ(scene.overlays().getFadeLevel(), 1.0f);
}

}  // namespace
}  // namespace quorvex
