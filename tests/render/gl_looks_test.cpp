// The pieces' looks in a real GL context: their loading messages, where they
// draw (a simple camera looks straight down on the table: x right, y up the
// window) and that each draws the same whatever state the piece drawn before
// it left.
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "gl_window.h"
#include "render/gl_shapes.h"
#include "render/look_constants.h"
#include "render/piece_looks.h"
#include "render/texture.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::GlWindow;

const float kIdentityRotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const float kRed[4] = {1, 0, 0, 1};

class LookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GlWindow::ensureShared());
        glViewport(0, 0, GlWindow::kWidth, GlWindow::kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, 1);
        glLineWidth(1);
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

    // Looks whose pictures are missing: texture 0, drawn untextured.
    static std::string missing(const char* name) { return std::string("/nonexistent/") + name; }
    template <typename Look, typename... Args>
    static std::unique_ptr<Look> quietly(Args&&... args) {
        ::testing::internal::CaptureStdout();
        auto look = std::make_unique<Look>(std::forward<Args>(args)...);
        ::testing::internal::GetCapturedStdout();
        return look;
    }
};

// ---- Loading ----------------------------------------------------------------

struct LoadCase {
    const char* name;
    bool present;
};

class LoadingMessageTest : public LookTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingMessageTest, MessageNamesTheFileAndTheTexture) {
    const fs::path dir =
        fs::temp_directory_path() / ("quorvex_look_load_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "piece.bmp").string();
    fs::remove(path);
    if (GetParam().present) {
        testing::writePlainBmp(path, 8, 4, {200, 100, 50});
    }
    GLuint id = 0;
    {
        ::testing::internal::CaptureStdout();
        const Texture texture(path, Texture::Said::Loading);
        const std::string out = ::testing::internal::GetCapturedStdout();
        id = texture.getId();
        if (GetParam().present) {
            EXPECT_NE(id, 0u);
            EXPECT_EQ(glIsTexture(id), GL_TRUE);
        } else {
            EXPECT_EQ(id, 0u);
        }
        // No line break: successive messages run together.
        EXPECT_EQ(out, "Loading " + path + " to textureID " + std::to_string(id));
    }
    fs::remove_all(dir);
    // The texture goes with its look.
    EXPECT_EQ(glIsTexture(id), GL_FALSE);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadingMessageTest,
                         ::testing::Values(LoadCase{"present", true}, LoadCase{"missing", false}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Shapes and where the looks draw ---------------------------------------------

TEST_F(LookTest, BoxCoversExactlyItsSize) {
    glColor3f(1, 0, 0);
    const float size[3] = {0.02f, 0.08f, 0.05f};
    drawBox(size);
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

TEST_F(LookTest, MultiplyBodyTransformWithIdentityIsATranslation) {
    const float p[3] = {1, 2, 3};
    multiplyBodyTransform(p, kIdentityRotation);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
}

TEST_F(LookTest, SideBoxDrawsAtItsTurnInItsOwnWhite) {
    const float position[3] = {0.05f, 0, 0};
    // A quarter turn about z: the long side along x.
    const float turned[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    const float size[3] = {0.02f, 0.08f, 0.05f};
    glColor3f(1, 0, 0);
    SideBoxLook().draw(position, turned, size);
    EXPECT_TRUE(isWhite(at(0.05 + 0.035, 0)));
    EXPECT_TRUE(isWhite(at(0.05 - 0.035, 0)));
    EXPECT_TRUE(isBlack(at(0.05, 0.02)));
}

TEST_F(LookTest, FlipperDrawsItsBoxAndItsPaddleTowardsTheMiddle) {
    // Red boxes, so that the white paddle shows apart from them.
    auto left = quietly<FlipperLook>(missing("panel.bmp"), 0.0f, kRed);
    auto right = quietly<FlipperLook>(missing("panel.bmp"), 180.0f, kRed);
    const double boxSize[3] = {0.08, 0.01, 0.01};
    const double rotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (double side : {-1.0, 1.0}) {
        const double body[3] = {0.04 * side, -0.065, 0.01};
        const float position[3] = {static_cast<float>(0.04 * side), -0.065f, 0};
        (side < 0 ? left : right)->draw(body, rotation, boxSize, position, kIdentityRotation);
    }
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

TEST_F(LookTest, FrameFloorAndThreeWallsNoneOnThePlayersSide) {
    auto frame = quietly<FrameLook>(missing("windows.bmp"));
    // A camera 0.3 above the table's middle looking down: the walls rise
    // towards it and show as bands just outside the floor's edges.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.05 * 4 / 3, 0.05 * 4 / 3, -0.05, 0.05, 0.1, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -0.3f);
    glEnable(GL_DEPTH_TEST);  // the guide lines lie above the floor
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    frame->draw(0.2f, 0.2f, 0.04f);
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after[i], before[i]) << "the frame leaves the matrix alone, element " << i;
    }
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);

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

// ---- No look depends on the one drawn before it ------------------------------------

struct OrderCase {
    const char* name;
    std::function<void()> draw;
};

// Every piece's look, each drawn by one case at a place near the table's
// origin, so that what one drawing leaves is seen by the next.
class EveryLookTest : public LookTest {
  protected:
    void SetUp() override {
        LookTest::SetUp();
        frame = quietly<FrameLook>(missing("windows.bmp"));
        flipper = quietly<FlipperLook>(missing("panel.bmp"), 0.0f, kRed);
        bumper = quietly<BumperLook>(missing("bumper.bmp"));
        ball = quietly<BallLook>(missing("ball.bmp"));
        sideBox = std::make_unique<SideBoxLook>();
    }

    std::vector<OrderCase> drawings() const {
        return {
            {"frame", [this] { frame->draw(0.2f, 0.2f, 0.04f); }},
            {"flipper",
             [this] { flipper->draw(kBody, kRotation, kBoxSize, kPlace, kIdentityRotation); }},
            {"bumper", [this] { bumper->draw(kPlace, 0.01f, 0.01f); }},
            {"ball", [this] { ball->draw(kPlace, kIdentityRotation, 0.008); }},
            {"side box", [this] { sideBox->draw(kPlace, kIdentityRotation, kSideSize); }},
        };
    }

    static constexpr float kPlace[3] = {0.01f, 0.0f, 0.0f};
    static constexpr double kBody[3] = {0.01, 0, 0.01};
    static constexpr double kRotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static constexpr double kBoxSize[3] = {0.08, 0.01, 0.01};
    static constexpr float kSideSize[3] = {0.02f, 0.08f, 0.05f};

    std::unique_ptr<FrameLook> frame;
    std::unique_ptr<FlipperLook> flipper;
    std::unique_ptr<BumperLook> bumper;
    std::unique_ptr<BallLook> ball;
    std::unique_ptr<SideBoxLook> sideBox;
};

// The game's GL state, lit from the viewer.
void gameState() {
    for (GLenum capability : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL}) {
        glEnable(capability);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

std::vector<unsigned char> readWindow() {
    std::vector<unsigned char> rgb(3 * GlWindow::kWidth * GlWindow::kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GlWindow::kWidth, GlWindow::kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The side box is lit translucent white over whatever lies behind it, also
// right after the ball, whose look restores a lighting state saved while the
// colour was opaque white (a driver may skip copying an unchanged colour into
// the material).
TEST_F(LookTest, SideBoxBlendsItsWhiteAtThirtyPercentAfterTheBall) {
    const auto ball = quietly<BallLook>(missing("ball.bmp"));
    const float ballPlace[3] = {-0.08f, 0.05f, 0.0f};
    const float boxPlace[3] = {0.05f, 0.0f, 0.0f};
    const float boxSize[3] = {0.02f, 0.08f, 0.01f};
    const struct {
        const char* name;
        float background[3];
        bool ballFirst;
    } cases[] = {
        {"grey, alone", {0.5f, 0.5f, 0.5f}, false},               // the box on its own
        {"grey, after the ball", {0.5f, 0.5f, 0.5f}, true},       // as in every game frame
        {"dark blue, after the ball", {0.0f, 0.1f, 0.4f}, true},  // each channel blends
    };
    for (const auto& c : cases) {
        glClearColor(c.background[0], c.background[1], c.background[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gameState();
        if (c.ballFirst) {
            ball->draw(ballPlace, kIdentityRotation, 0.008);
        }
        SideBoxLook().draw(boxPlace, kIdentityRotation, boxSize);
        glFinish();
        const GlWindow::Rgb got = at(0.05, 0.0, 0.005);
        const GlWindow::Rgb behind = at(0.0, 0.0);
        // 30 % of white over 70 % of the background, within two grey levels.
        const int background[3] = {behind.r, behind.g, behind.b};
        const int channel[3] = {got.r, got.g, got.b};
        for (int k = 0; k < 3; ++k) {
            const double expected = 0.3 * 255 + 0.7 * background[k];
            EXPECT_NEAR(channel[k], expected, 2.0) << c.name << ", channel " << k;
        }
    }
    glClearColor(0, 0, 0, 1);
}

TEST_F(EveryLookTest, EveryLookDrawsTheSameWhateverThePieceBeforeItLeft) {
    // A blue texture that a look must not draw with unless it binds its own.
    GLuint stray = 0;
    glGenTextures(1, &stray);
    glBindTexture(GL_TEXTURE_2D, stray);
    const unsigned char blue[4] = {0, 0, 255, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);

    const std::vector<OrderCase> cases = drawings();
    // What a piece drawn before may leave: the colour, the normal, texturing
    // with some texture bound, the line width.
    const struct {
        const char* name;
        std::function<void()> leave;
    } befores[] = {
        {"a clean state",
         [] {
             glColor4f(1, 1, 1, 1);
             glNormal3f(0, 0, 1);
             glDisable(GL_TEXTURE_2D);
             glLineWidth(1);
         }},
        {"a stray state",
         [stray] {
             glColor4f(0.2f, 0.9f, 0.1f, 0.5f);
             glNormal3f(1, 0, 0);
             glEnable(GL_TEXTURE_2D);
             glBindTexture(GL_TEXTURE_2D, stray);
             glLineWidth(1);
         }},
    };
    for (const OrderCase& c : cases) {
        std::vector<unsigned char> pictures[2];
        for (int k = 0; k < 2; ++k) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gameState();
            befores[k].leave();
            glPushMatrix();
            // Seen from the front and above: the bumper's open tubes show.
            glRotatef(-60, 1, 0, 0);
            c.draw();
            glPopMatrix();
            glFinish();
            pictures[k] = readWindow();
        }
        int drawn = 0;
        int differ = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i) {
            drawn += pictures[0][i] != 0 ? 1 : 0;
            differ += pictures[0][i] != pictures[1][i] ? 1 : 0;
        }
        EXPECT_GT(drawn, 100) << c.name << " draws something";
        EXPECT_EQ(differ, 0) << c.name << " after " << befores[1].name << " than after "
                             << befores[0].name;
    }
    glDeleteTextures(1, &stray);
}

// Each look gives back what it changes: a look drawn with texturing on, a
// texture of the caller's bound and lines 2 pixels wide leaves them so.
TEST_F(EveryLookTest, EveryLookGivesBackTheStateItChanges) {
    GLuint callers = 0;
    glGenTextures(1, &callers);
    const std::vector<OrderCase> cases = drawings();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        gameState();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, callers);
        glLineWidth(2);
        GLint depthBefore = 0, depthAfter = 0;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthBefore);
        c.draw();
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthBefore, depthAfter);
        EXPECT_EQ(glGetError(), 0u);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), callers);
        GLfloat lineWidth = 0;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(lineWidth, 2.0f);
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1);
    glDeleteTextures(1, &callers);
}

// The bumper's tube, whose model has no normals, is lit with the normal the
// GLU cylinder of its core ends on: the pictures the game shows were made so.
TEST_F(LookTest, TheTubeNormalIsTheCoresLast) {
    glNormal3f(0, 0, 1);
    drawCylinder(0.01f, 0.02f);
    GLfloat normal[4] = {};
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(normal[k], kBumperTubeNormal[k]) << "component " << k;
    }
}

}  // namespace
}  // namespace quorvex
