// The camera projection for the picture's viewport in windows of every size
// (no window needed: the numbers are the scene's before they reach GL).
#include <gtest/gtest.h>

#include "app/camera_projection.h"
#include "app/viewport.h"

namespace quorvex {
namespace {

// The projection the scene loads for a window of w x h showing `camera`.
struct Shown {
    Viewport view;
    float m[16];
};
Shown shownIn(int w, int h, const CameraModel& camera = CameraModel()) {
    Shown shown;
    shown.view = fitViewport(w, h, camera.widthPx, camera.heightPx);
    cameraProjection(camera, shown.view.width, shown.view.height, shown.m);
    return shown;
}

struct ProjectionCase {
    const char* name;
    int width, height;              // the window
    int storedWidth, storedHeight;  // the picture drawn in it (4:3, centred)
    float m0, m5;
};

// m[0] = 800 / width and m[5] = 800 / height of the drawn picture, single
// precision; a height of 0 is taken as 1.
const ProjectionCase kProjectionCases[] = {
    {"640 x 480", 640, 480, 640, 480, 1.25f, 800.0f / 480.0f},
    {"800 x 600", 800, 600, 800, 600, 1.0f, 800.0f / 600.0f},
    {"height 0: a one-pixel picture", 640, 0, 1, 1, 800.0f, 800.0f},
    {"320 x 240", 320, 240, 320, 240, 2.5f, 800.0f / 240.0f},
    {"1280 x 720: pillarbox", 1280, 720, 960, 720, 800.0f / 960.0f, 800.0f / 720.0f},
    {"1280 x 1024: letterbox", 1280, 1024, 1280, 960, 800.0f / 1280.0f, 800.0f / 960.0f},
};

TEST(CameraProjection, FollowsTheWindowSize) {
    for (const ProjectionCase& c : kProjectionCases) {
        SCOPED_TRACE(c.name);
        const Shown shown = shownIn(c.width, c.height);
        const float* m = shown.m;
        EXPECT_EQ(shown.view.width, c.storedWidth);
        EXPECT_EQ(shown.view.height, c.storedHeight);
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

// The camera model sets the picture's shape and the focal-length terms:
// m[0] = 2 f / picture width, m[5] = 2 f / picture height, f in the pixels of
// the camera's picture.
TEST(CameraProjection, FollowsTheCameraModel) {
    const struct {
        CameraModel model;
        int windowWidth, windowHeight;
        int pictureWidth, pictureHeight;
        const char* what;
    } cases[] = {
        {CameraModel::forPicture(640, 480, 520.0f), 640, 480, 640, 480, "a 520 px webcam"},
        {CameraModel::forPicture(640, 480, 520.0f), 1280, 720, 960, 720, "the same, pillarboxed"},
        {CameraModel::forPicture(1280, 720, 520.0f), 640, 480, 640, 360, "16:9 camera, letterbox"},
        {CameraModel::forPicture(1280, 720, 400.0f), 1920, 1080, 1920, 1080, "16:9 on 16:9"},
        {CameraModel::forPicture(320, 240, 700.0f), 800, 600, 800, 600, "small picture, 700 px"},
    };
    for (const auto& c : cases) {
        const Shown shown = shownIn(c.windowWidth, c.windowHeight, c.model);
        EXPECT_EQ(shown.view.width, c.pictureWidth) << c.what;
        EXPECT_EQ(shown.view.height, c.pictureHeight) << c.what;
        const float* m = shown.m;
        EXPECT_FLOAT_EQ(m[0], 2.0f * c.model.focalPx / static_cast<float>(c.pictureWidth))
            << c.what;
        EXPECT_FLOAT_EQ(m[5], 2.0f * c.model.focalPx / static_cast<float>(c.pictureHeight))
            << c.what;
        // With the modelview scale of the augmented view (picture / frame), a
        // camera point lands where the camera model puts it in the picture.
        const float X = 0.03f, Y = -0.02f, Z = -0.5f;
        const float sx = static_cast<float>(c.pictureWidth) / static_cast<float>(c.model.widthPx);
        const float sy = static_cast<float>(c.pictureHeight) / static_cast<float>(c.model.heightPx);
        EXPECT_NEAR(m[0] * sx * X / (m[11] * Z),
                    (-c.model.focalPx * X / Z) / (0.5f * c.model.widthPx), 1e-5)
            << c.what;
        EXPECT_NEAR(m[5] * sy * Y / (m[11] * Z),
                    (-c.model.focalPx * Y / Z) / (0.5f * c.model.heightPx), 1e-5)
            << c.what;
    }
}

TEST(CameraProjection, ExactValuesFor640By480) {
    const Shown shown = shownIn(640, 480);
    EXPECT_EQ(shown.m[0], 1.25f);
    EXPECT_EQ(shown.m[5], 1.6666666f);
}

// A camera-frame point lands where the stretched camera picture shows it:
// x_ndc = u / (W/2) with u = -400 X / Z, for the camera's own size.
TEST(CameraProjection, MatchesTheCameraModel) {
    const Shown shown = shownIn(640, 480);
    const float* m = shown.m;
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

}  // namespace
}  // namespace quorvex
