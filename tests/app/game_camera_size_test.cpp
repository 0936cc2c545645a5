// A camera that delivers 1280 x 720 and a focal length given with --focal:
// the camera model follows the delivered size into the pose and the
// projection, the picture keeps its 16:9 shape in the 4:3 window, and the
// table stands on its card.
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "game_fixture.h"
#include "render/overlay_picture.h"
#include "sources/image_source.h"
#include "sources/marker_renderer.h"

namespace quorvex::testing {
namespace {

constexpr int kCameraWidthPx = 1280;
constexpr int kCameraHeightPx = 720;
constexpr float kFocalAt640Px = 520.0f;
const cv::Scalar kDeskBgr(150, 160, 170);

TEST(CameraSize, A1280By720CameraFollowsThroughToTheProjection) {
    ASSERT_EQ(chdir(QUORVEX_SOURCE_DIR "/data"), 0);
    // The table card as a 1280 x 720 webcam of 520 px (at 640 wide) films it.
    const CameraModel filming =
        CameraModel::forPicture(kCameraWidthPx, kCameraHeightPx, kFocalAt640Px);
    ASSERT_EQ(filming.focalPx, 1040.0f);
    cv::Mat stored(kCameraHeightPx, kCameraWidthPx, CV_8UC3, kDeskBgr);
    cv::Point2f corners[4];
    const MarkerPose truth = viewPose(0.04f, -0.01f, 0.6f, 0.2f, 0.6f, 0.0f);
    ASSERT_TRUE(
        renderMarker(stored, kTableMarkerCode, 0.08f, truth, corners, MarkerAppearance(), filming));
    cv::Mat upright;
    cv::flip(stored, upright, 0);
    const std::string picture = ::testing::TempDir() + "quorvex-camera-size-" +
                                std::to_string(static_cast<long>(getpid())) + ".png";
    ASSERT_TRUE(cv::imwrite(picture, upright));

    Options options = testing::testOptions(SourceKind::Video);
    options.videoPath = picture;
    options.focalPx = kFocalAt640Px;
    auto app = std::make_unique<Application>(options);
    std::filesystem::remove(picture);
    app->configureVideo();
    app->createWindow("Quorvex", kWindowWidth, kWindowHeight);
    app->initScene();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Scene* scene = app->getScene();
    scene->overlays().getGoodLuck()->setAlpha(0.0f);  // the picture and table in plain view

    // The model follows the delivered size: 1040 px for 1280 wide.
    EXPECT_EQ(scene->getCameraModel().widthPx, kCameraWidthPx);
    EXPECT_EQ(scene->getCameraModel().heightPx, kCameraHeightPx);
    EXPECT_FLOAT_EQ(scene->getCameraModel().focalPx, 1040.0f);
    // The window keeps room for the HUD over a 16:9 picture: 240 x 135.
    int minWidth = 0, minHeight = 0;
    SDL_GetWindowMinimumSize(app->getWindow(), &minWidth, &minHeight);
    EXPECT_EQ(minWidth, kMinPictureWidthPx);
    EXPECT_EQ(minHeight, 135);
    // The 16:9 picture in the 640 x 480 window: 640 x 360 from row 60.
    ASSERT_EQ(scene->getWidth(), 640);
    ASSERT_EQ(scene->getHeight(), 360);
    const float* m = scene->getProjection();
    EXPECT_FLOAT_EQ(m[0], 2.0f * 1040.0f / 640.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f * 1040.0f / 360.0f);

    // m starts a game; after the ten-frame fade the pose and the picture are read.
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_m;
    SDL_PushEvent(&event);
    for (int pass = 0; pass < 12; ++pass) {
        ASSERT_TRUE(app->runPass());
    }
    ASSERT_EQ(app->getRules().getMode(), Mode::Game);
    MarkerPose pose;
    ASSERT_TRUE(app->getTracker()->getPose(kTableMarkerCode, pose));
    EXPECT_NEAR(pose.t.z, truth.t.z, 0.005f * 0.6f) << "the true distance";
    EXPECT_NEAR(pose.t.x, truth.t.x, 0.005f * 0.6f);

    // One more frame into the back buffer, not swapped, to read it back.
    scene->setWindow(nullptr);
    scene->drawFrame(app->getSource()->currentFrame(), app->getRules(), app->getDeskState());
    std::vector<unsigned char> rgb(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    scene->setWindow(app->getWindow());
    auto at = [&](int x, int y) { return &rgb[3 * (y * 640 + x)]; };
    // Bars above and below the picture stay black.
    for (int x = 0; x < 640; x += 9) {
        for (int y : {0, 30, 59, 420, 450, 479}) {
            const unsigned char* p = at(x, y);
            ASSERT_EQ(p[0] + p[1] + p[2], 0) << "bar pixel " << x << "," << y;
        }
    }
    // The desk shows in the picture away from the card, and the table covers
    // the card: around the card's centre, scaled into the window, most
    // pixels differ from the desk.
    const unsigned char* desk = at(20, 80);
    EXPECT_NEAR(desk[0], 170, 3);
    EXPECT_NEAR(desk[2], 150, 3);
    cv::Point2f centre(0, 0);
    for (const cv::Point2f& c : corners) {
        centre += 0.25f * c;
    }
    const int cx = static_cast<int>(centre.x * 0.5f);
    const int cy = 60 + static_cast<int>(centre.y * 0.5f);
    int changed = 0, total = 0;
    for (int y = cy - 20; y <= cy + 20; ++y) {
        for (int x = cx - 20; x <= cx + 20; ++x) {
            const unsigned char* p = at(x, y);
            changed += (std::abs(p[0] - 170) + std::abs(p[1] - 160) + std::abs(p[2] - 150)) > 30;
            ++total;
        }
    }
    EXPECT_GT(changed, total * 3 / 4) << "the table over its card at " << cx << "," << cy;
    app.reset();
}

}  // namespace
}  // namespace quorvex::testing
