// The camera's focal length reaches the pose: a card filmed by a camera of
// another focal length comes out at its true distance only when the tracker
// is given that focal length, and pictures of another width scale it.
#include <gtest/gtest.h>

#include <cmath>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

TEST(TrackerFocalLength, TheTrueDistanceWithTheCamerasFocalLength) {
    const struct {
        float focalAt640Px;  // the filming camera, for a 640-wide picture
        int widthPx, heightPx;
        float distance;  // metres
        const char* what;
    } cases[] = {
        {400.0f, 640, 480, 0.45f, "the designed camera"},
        {520.0f, 640, 480, 0.45f, "a typical webcam"},
        {520.0f, 640, 480, 0.8f, "a typical webcam, card farther away"},
        {700.0f, 640, 480, 0.6f, "a narrow webcam"},
        {520.0f, 1280, 960, 0.5f, "the same webcam at twice the size"},
        {520.0f, 1280, 720, 0.5f, "a 16:9 picture"},
    };
    for (const auto& c : cases) {
        const CameraModel camera = CameraModel::forPicture(c.widthPx, c.heightPx, c.focalAt640Px);
        cv::Mat frame(c.heightPx, c.widthPx, CV_8UC3, cv::Scalar(150, 160, 170));
        cv::Point2f corners[4];
        const MarkerPose truth = viewPose(0.03f, -0.02f, c.distance, 0.4f, 0.5f, 1.1f);
        ASSERT_TRUE(
            testing::renderCard(frame, CardRole::Table, truth, corners, MarkerAppearance(), camera))
            << c.what;
        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker, "focal.cfg");
        tracker.setFocalLength(c.focalAt640Px);
        tracker.processFrame(frame);
        MarkerPose pose;
        ASSERT_TRUE(tracker.getPose(kTableMarkerCode, pose)) << c.what;
        const float trueDistance =
            std::sqrt(truth.t.x * truth.t.x + truth.t.y * truth.t.y + truth.t.z * truth.t.z);
        const float found =
            std::sqrt(pose.t.x * pose.t.x + pose.t.y * pose.t.y + pose.t.z * pose.t.z);
        EXPECT_NEAR(found, trueDistance, 0.005f * trueDistance) << c.what;
        EXPECT_NEAR(pose.t.x, truth.t.x, 0.005f * trueDistance) << c.what;
        EXPECT_NEAR(pose.t.z, truth.t.z, 0.005f * trueDistance) << c.what;

        // The designed 400 px in its place puts the card nearer, by 400 / f.
        if (c.focalAt640Px != CameraModel::kDesignedFocalPx) {
            tracker.setFocalLength(CameraModel::kDesignedFocalPx);
            tracker.processFrame(frame);
            ASSERT_TRUE(tracker.getPose(kTableMarkerCode, pose)) << c.what;
            EXPECT_NEAR(-pose.t.z, -truth.t.z * 400.0f / c.focalAt640Px, 0.01f * trueDistance)
                << c.what;
        }
    }
}

}  // namespace
}  // namespace quorvex
