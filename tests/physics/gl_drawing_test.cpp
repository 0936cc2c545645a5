// Drawing checked in the picture: a simple camera looks straight down on the
// table (x right, y up the window) and the pixels are read back.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gl_window.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"

namespace quorvex {
namespace {

using testing::GlWindow;

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GlWindow::ensureShared());
        glViewport(0, 0, GlWindow::kWidth, GlWindow::kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // 2000 pixels per metre, the table's origin in the window's middle.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.16, 0.16, -0.12, 0.12, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Window pixel of table point (x, y, z) under the current matrices.
    static GlWindow::Rgb at(double x, double y, double z = 0) {
        GLdouble model[16], proj[16];
        GLint view[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, view);
        GLdouble wx, wy, wz;
        gluProject(x, y, z, model, proj, view, &wx, &wy, &wz);
        return GlWindow::readPixel(static_cast<int>(wx), static_cast<int>(wy));
    }
    static bool isBlack(GlWindow::Rgb c) { return c.r < 10 && c.g < 10 && c.b < 10; }
    static bool isRed(GlWindow::Rgb c) { return c.r > 200 && c.g < 30 && c.b < 30; }
    static bool isWhite(GlWindow::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

    PhysicsWorld world;
};

TEST_F(DrawingTest, BoxCoversExactlyItsSize) {
    glColor3f(1, 0, 0);
    const float size[3] = {0.02f, 0.08f, 0.05f};
    TableObject::drawBox(size);
    struct Probe {
        double x, y;
        bool inside;
    };
    const Probe probes[] = {
        {0, 0, true},       {0.009, 0.039, true}, {-0.009, -0.039, true}, {0.012, 0, false},
        {-0.012, 0, false}, {0, 0.042, false},    {0, -0.042, false},     {0.009, -0.039, true},
    };
    for (const Probe& p : probes) {
        const GlWindow::Rgb c = at(p.x, p.y);
        EXPECT_EQ(isRed(c), p.inside) << "(" << p.x << ", " << p.y << ")";
        if (!p.inside) {
            EXPECT_TRUE(isBlack(c)) << "(" << p.x << ", " << p.y << ")";
        }
    }
}

TEST_F(DrawingTest, MultiplyBodyTransformWithIdentityIsATranslation) {
    const float p[3] = {1, 2, 3};
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    TableObject::multiplyBodyTransform(p, identity);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
}

TEST_F(DrawingTest, SideBoxDrawsAtItsRememberedTurnInTheCurrentColour) {
    SideBox box(&world, 0.05f, 0.0f, 0.0f);
    box.setRotationZ(static_cast<float>(M_PI / 2));  // long side along x
    box.syncFromBody();
    glColor3f(1, 0, 0);
    box.draw();
    EXPECT_TRUE(isRed(at(0.05 + 0.035, 0)));
    EXPECT_TRUE(isRed(at(0.05 - 0.035, 0)));
    EXPECT_TRUE(isBlack(at(0.05, 0.02)));
}

TEST_F(DrawingTest, FlipperDrawsItsBoxAndItsPaddleTowardsTheMiddle) {
    ::testing::internal::CaptureStdout();
    Flipper left("/nonexistent/panel.bmp", &world, -0.04f, -0.065f, 0.01f);
    Flipper right("/nonexistent/panel.bmp", &world, 0.04f, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    left.setDrawAngle(0);
    right.setDrawAngle(180);
    left.syncFromBody();
    right.syncFromBody();
    glColor3f(1, 0, 0);
    left.draw();
    glColor3f(1, 0, 0);
    right.draw();
    // side: +1 right, -1 left. The paddle runs from 0.01 outside the centre to
    // its tip 0.04 inside it (x = 0), 0.02 wide; the box is 0.08 x 0.01.
    for (double side : {-1.0, 1.0}) {
        const double cx = 0.04 * side;
        EXPECT_TRUE(isWhite(at(cx, -0.065 + 0.008))) << side;  // paddle, beside the box
        EXPECT_TRUE(isWhite(at(cx * 0.5, -0.065))) << side;    // paddle over the box
        EXPECT_TRUE(isRed(at(cx * 1.75, -0.065))) << side;     // box beyond the paddle
        EXPECT_TRUE(isBlack(at(cx * 1.75, -0.065 + 0.008))) << side;
        EXPECT_TRUE(isBlack(at(cx, -0.065 - 0.015))) << side;
        EXPECT_TRUE(isBlack(at(cx * 2.3, -0.065))) << side;  // past the box's end
    }
}

TEST_F(DrawingTest, FrameRaisesAndTiltsWhatComesAfterIt) {
    ::testing::internal::CaptureStdout();
    TableFrame frame("/nonexistent/windows.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    frame.draw();
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glLoadIdentity();
    glTranslatef(0, 0, 0.05f);
    glRotatef(13, 1, 0, 0);
    float expected[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, expected);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(after[i], expected[i]) << i;
    }
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.4f);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
}

TEST_F(DrawingTest, FrameFloorAndThreeWallsNoneOnThePlayersSide) {
    ::testing::internal::CaptureStdout();
    TableFrame frame("/nonexistent/windows.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    // A camera 0.3 above the table's middle looking down: the walls rise
    // towards it and show as bands just outside the floor's edges.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.05 * 4 / 3, 0.05 * 4 / 3, -0.05, 0.05, 0.1, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -0.3f);
    // Undo the frame's own raise and tilt so its floor is the plane z = 0.
    glRotatef(-13, 1, 0, 0);
    glTranslatef(0, 0, -0.05f);
    glEnable(GL_DEPTH_TEST);  // the guide lines lie above the floor
    glPushMatrix();
    frame.draw();
    glPopMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -0.3f);

    const double h = 0.02;  // half the wall height
    struct Probe {
        const char* what;
        double x, y, z;
        bool drawn;
    };
    const Probe probes[] = {
        {"floor middle", 0, 0, 0, true}, {"floor corner", 0.09, -0.09, 0, true},
        {"left wall", -0.1, 0, h, true}, {"right wall", 0.1, 0, h, true},
        {"far wall", 0, 0.1, h, true},   {"no near wall", 0, -0.1, h, false},
        {"outside", 0, -0.13, 0, false},
    };
    for (const Probe& p : probes) {
        const GlWindow::Rgb c = at(p.x, p.y, p.z);
        EXPECT_EQ(!isBlack(c), p.drawn) << p.what << " " << c.r << "," << c.g << "," << c.b;
    }
    // The guide lines are red where they start at the flippers' places.
    for (double side : {-1.0, 1.0}) {
        EXPECT_TRUE(isRed(at(0.06 * side, -0.0474, 0.01))) << side;
    }
}

}  // namespace
}  // namespace quorvex
