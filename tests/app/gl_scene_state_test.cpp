// GL state that the scene sets for each mode, checked in a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/scene.h"
#include "render/gl_window.h"

namespace quorvex {
namespace {

class SceneGlState : public ::testing::Test {
  protected:
    testing::GlWindow window;
    Scene scene{640, 480, nullptr, nullptr};
};

bool enabled(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

TEST_F(SceneGlState, StopGameTurnsLightingDepthAndBlendingOff) {
    scene.startGame();
    scene.stopGame();
    EXPECT_FALSE(enabled(GL_LIGHTING));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_BLEND));
}

TEST_F(SceneGlState, StartGameTurnsThemOnWithLightZeroAndColourMaterial) {
    scene.startGame();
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
// window's aspect and planes 0.5 and 150, and stays selected.
TEST_F(SceneGlState, GameResizeLeavesThePerspectiveSelected) {
    scene.startGame();
    const struct { int w, h; } sizes[] = {{640, 480}, {800, 600}, {300, 500}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        glMatrixMode(GL_MODELVIEW);
        scene.resize(size.w, size.h);

        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_PROJECTION);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size.w);
        EXPECT_EQ(viewport[3], size.h);

        const double aspect = static_cast<double>(size.w) / size.h;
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
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);
    EXPECT_EQ(scene.getHeight(), 1);
    EXPECT_EQ(scene.getProjection()[5], 800.0f);
}

}  // namespace
}  // namespace quorvex
