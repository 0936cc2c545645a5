// Scene state without a window: GL calls made before a context exists have
// no effect, so the scene's own numbers can be checked on their own.
#include <gtest/gtest.h>

#include "app/scene.h"

namespace quorvex {
namespace {

struct ProjectionCase {
    const char* name;
    int width, height;
    int storedHeight;
    float m0, m5;
};

// m[0] = 800 / width and m[5] = 800 / height, single precision; a height of
// 0 is taken as 1.
const ProjectionCase kProjectionCases[] = {
    {"640 x 480", 640, 480, 480, 1.25f, 800.0f / 480.0f},
    {"800 x 600", 800, 600, 600, 1.0f, 800.0f / 600.0f},
    {"height 0", 640, 0, 1, 1.25f, 800.0f},
    {"320 x 240", 320, 240, 240, 2.5f, 800.0f / 240.0f},
};

TEST(SceneProjection, FollowsTheWindowSize) {
    Scene scene(640, 480, nullptr, nullptr);
    for (const ProjectionCase& c : kProjectionCases) {
        SCOPED_TRACE(c.name);
        scene.resize(c.width, c.height);
        const float* m = scene.getProjection();
        EXPECT_EQ(scene.getWidth(), c.width);
        EXPECT_EQ(scene.getHeight(), c.storedHeight);
        EXPECT_FLOAT_EQ(m[0], c.m0);
        EXPECT_FLOAT_EQ(m[5], c.m5);
        EXPECT_EQ(m[10], 1.001001f);
        EXPECT_EQ(m[11], -1.0f);
        EXPECT_EQ(m[14], 0.01001001f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
            EXPECT_EQ(m[i], 0.0f) << "element " << i;
        }
    }
}

TEST(SceneProjection, ExactValuesFor640By480) {
    Scene scene(640, 480, nullptr, nullptr);
    EXPECT_EQ(scene.getProjection()[0], 1.25f);
    EXPECT_EQ(scene.getProjection()[5], 1.6666666f);
}

// A camera-frame point lands where the stretched camera picture shows it:
// x_ndc = u / (W/2) with u = -400 X / Z, for the camera's own size.
TEST(SceneProjection, MatchesTheCameraModel) {
    Scene scene(640, 480, nullptr, nullptr);
    const float* m = scene.getProjection();
    const float X = 0.03f, Y = -0.02f, Z = -0.5f;
    const float clipX = m[0] * X, clipY = m[5] * Y, clipW = m[11] * Z;
    EXPECT_FLOAT_EQ(clipX / clipW, (-400.0f * X / Z) / 320.0f);
    EXPECT_FLOAT_EQ(clipY / clipW, (-400.0f * Y / Z) / 240.0f);
    // Depth runs backwards: nearer points get larger depth values.
    auto depth = [&](float d) { return (m[10] * -d + m[14]) / d; };
    EXPECT_NEAR(depth(0.45f), -0.97876f, 1e-5);
    EXPECT_NEAR(depth(0.5f), -0.98098f, 1e-5);
    EXPECT_GT(depth(0.45f), depth(0.5f));
}

TEST(SceneProjection, DoesNotDependOnTheMode) {
    Scene scene(640, 480, nullptr, nullptr);
    float menu[16];
    std::copy(scene.getProjection(), scene.getProjection() + 16, menu);
    scene.startGame();
    ASSERT_EQ(scene.getMode(), Mode::Game);
    EXPECT_TRUE(std::equal(menu, menu + 16, scene.getProjection()));
}

TEST(SceneMode, StartAndStopSwitchTheMode) {
    Scene scene(640, 480, nullptr, nullptr);
    EXPECT_EQ(scene.getMode(), Mode::Menu);
    EXPECT_EQ(scene.getFadeLevel(), 0.0f);
    scene.startGame();
    EXPECT_EQ(scene.getMode(), Mode::Game);
    EXPECT_EQ(scene.getFadeLevel(), 1.0f);
    scene.stopGame();
    EXPECT_EQ(scene.getMode(), Mode::Menu);
    // Stopping keeps the fade where it was; the next start raises it again.
    EXPECT_EQ(scene.getFadeLevel(), 1.0f);
}

}  // namespace
}  // namespace quorvex
