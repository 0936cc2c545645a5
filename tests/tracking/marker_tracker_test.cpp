// The whole tracker on rendered frames: codes, corners and poses back, the
// registry's rules, and the threshold keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);

// A tracker that knows the six game markers (table 0.08 m, the others 0.05 m).
class TrackerFixture : public ::testing::Test {
  protected:
    void SetUp() override { testing::setUpAsTheGame(tracker, "tracker.cfg"); }
    void track(const cv::Mat& frame) {
        last = frame;
        tracker.processFrame(frame);
    }

    MarkerTracker tracker;
    cv::Mat last;  // the frame tracked last
};

// One of the game's cards seen from the camera.
struct View {
    CardRole role;
    float x, y, distance, rollDeg, tiltDeg, tiltAxisDeg;
};

TEST_F(TrackerFixture, RenderedMarkersComeBackWithCodeCornersAndPose) {
    // Each quarter turn of the printed marker in the picture, tilted and off
    // centre, slightly blurred and noisy. The paper is pure white, so the
    // noise saturates many light samples at 255.
    const View views[] = {
        {CardRole::Table, 0.0f, 0.0f, 0.45f, 5.0f, 20.0f, 0.0f},
        {CardRole::Table, 0.05f, -0.03f, 0.5f, 95.0f, 30.0f, 60.0f},
        {CardRole::Table, -0.06f, 0.04f, 0.6f, 185.0f, 35.0f, 130.0f},
        {CardRole::Table, 0.03f, 0.05f, 0.4f, 275.0f, 25.0f, 250.0f},
        {CardRole::Bumper1, -0.02f, -0.02f, 0.3f, 40.0f, 40.0f, 10.0f},
        {CardRole::Bumper2, 0.03f, 0.0f, 0.35f, 130.0f, 15.0f, 300.0f},
        {CardRole::Bumper3, 0.0f, 0.03f, 0.3f, 220.0f, 45.0f, 90.0f},
        {CardRole::LeftButton, -0.04f, 0.0f, 0.32f, 310.0f, 30.0f, 200.0f},
        {CardRole::RightButton, 0.0f, -0.04f, 0.3f, 0.0f, 0.0f, 0.0f},
    };
    cv::RNG rng(1234);
    for (const View& v : views) {
        const int code = gameCard(v.role).code;
        SCOPED_TRACE(::testing::Message()
                     << cardName(code) << " roll " << v.rollDeg << " tilt " << v.tiltDeg);
        cv::Mat frame = testing::whiteFrame();
        const MarkerPose truth = viewPose(v.x, v.y, v.distance, v.rollDeg * kDeg, v.tiltDeg * kDeg,
                                          v.tiltAxisDeg * kDeg);
        cv::Point2f corners[4];
        ASSERT_TRUE(testing::renderCard(frame, v.role, truth, corners));
        blurFrame(frame, 0.6);
        addNoise(frame, 2.0, rng);
        track(frame);

        ASSERT_TRUE(tracker.isTracked(code));
        EXPECT_EQ(tracker.trackedCount(), 1);
        cv::Point2f found[4];
        ASSERT_TRUE(tracker.getCorners(code, found));
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(cv::norm(found[k] - corners[k]), 0.3)
                << "corner " << k << " " << found[k] << " truth " << corners[k];
        }
        MarkerPose pose;
        ASSERT_TRUE(tracker.getPose(code, pose));
        const double offset =
            std::sqrt(std::pow(pose.t.x - truth.t.x, 2) + std::pow(pose.t.y - truth.t.y, 2) +
                      std::pow(pose.t.z - truth.t.z, 2));
        EXPECT_LT(offset, 0.01 * v.distance)
            << "t " << pose.t.x << " " << pose.t.y << " " << pose.t.z;
        EXPECT_LT(testing::rotationAngleDegrees(pose, truth), 1.0);
    }
}

TEST_F(TrackerFixture, AllSixMarkersInOneFrame) {
    cv::Mat frame = testing::whiteFrame();
    const View views[] = {
        {CardRole::Table, 0.0f, 0.0f, 0.5f, 0.0f, 30.0f, 0.0f},
        {CardRole::Bumper1, -0.1f, 0.07f, 0.5f, 10.0f, 30.0f, 0.0f},
        {CardRole::Bumper2, 0.1f, 0.07f, 0.5f, 80.0f, 30.0f, 0.0f},
        {CardRole::Bumper3, 0.12f, -0.05f, 0.5f, 170.0f, 30.0f, 0.0f},
        {CardRole::LeftButton, -0.1f, -0.09f, 0.45f, 200.0f, 30.0f, 0.0f},
        {CardRole::RightButton, 0.02f, -0.1f, 0.45f, 290.0f, 30.0f, 0.0f},
    };
    std::vector<int> codes;
    for (const View& v : views) {
        cv::Point2f corners[4];
        ASSERT_TRUE(testing::renderCard(frame, v.role,
                                        viewPose(v.x, v.y, v.distance, v.rollDeg * kDeg,
                                                 v.tiltDeg * kDeg, v.tiltAxisDeg * kDeg),
                                        corners));
        codes.push_back(gameCard(v.role).code);
    }
    track(frame);
    EXPECT_EQ(tracker.trackedCount(), 6);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(tracker.trackedCodes(), codes) << "in increasing order";
}

TEST_F(TrackerFixture, SameMarkerTwiceKeepsTheLaterContour) {
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f left[4], right[4];
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Table,
                                    viewPose(-0.1f, 0.02f, 0.5f, 0.2f, 0.3f, 0.0f), left));
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Table,
                                    viewPose(0.1f, -0.03f, 0.5f, -0.4f, 0.2f, 1.0f), right));
    // At the fixed level, so that the contour order below is the tracker's.
    tracker.setThreshold(120);
    track(frame);
    EXPECT_EQ(tracker.trackedCount(), 1);

    // Which black square's hole contour comes later in OpenCV's list.
    cv::Mat grey, binary;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, binary, tracker.getThreshold(), 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    int leftIndex = -1, rightIndex = -1;
    for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
        if (hierarchy[i][3] < 0) {
            continue;
        }
        cv::Rect box = cv::boundingRect(contours[i]);
        if (box.area() < 2000) {
            continue;  // code cells
        }
        (box.contains(cv::Point(left[0])) || box.contains(cv::Point(left[2])) ? leftIndex
                                                                              : rightIndex) = i;
    }
    ASSERT_GE(leftIndex, 0);
    ASSERT_GE(rightIndex, 0);
    const cv::Point2f* later = leftIndex > rightIndex ? left : right;
    cv::Point2f found[4];
    ASSERT_TRUE(tracker.getCorners(kTableMarkerCode, found));
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(cv::norm(found[k] - later[k]), 0.3) << "corner " << k;
    }
}

TEST_F(TrackerFixture, OnlyDarkSquaresOfConfiguredCodesCount) {
    struct Case {
        const char* what;
        int code;
        MarkerAppearance look;
        cv::Scalar ground;
        int tracked;
    };
    MarkerAppearance inverted;
    inverted.ink = cv::Vec3b(255, 255, 255);
    inverted.paper = cv::Vec3b(0, 0, 0);
    const Case cases[] = {
        {"configured, dark on white", kTableMarkerCode, MarkerAppearance(), cv::Scalar::all(255),
         1},
        {"configured, white sheet on dark ground", kTableMarkerCode, MarkerAppearance(),
         cv::Scalar::all(0), 1},
        {"unconfigured code", 0x1234, MarkerAppearance(), cv::Scalar::all(255), 0},
        {"light square on dark ground", kTableMarkerCode, inverted, cv::Scalar::all(0), 0},
    };
    for (const Case& c : cases) {
        cv::Mat frame(480, 640, CV_8UC3, c.ground);
        cv::Point2f corners[4];
        ASSERT_TRUE(renderMarker(frame, c.code, 0.08f, viewPose(0.0f, 0.0f, 0.4f, 0.3f, 0.2f, 0.0f),
                                 corners, c.look));
        track(frame);
        EXPECT_EQ(tracker.trackedCount(), c.tracked) << c.what;
        EXPECT_EQ(tracker.isTracked(kTableMarkerCode), c.tracked == 1) << c.what;
    }
}

TEST_F(TrackerFixture, RegistryBeforeAnyFrameIsEmpty) {
    MarkerTracker fresh;
    MarkerPose pose;
    pose.t.x = 7.0f;
    EXPECT_FALSE(fresh.isTracked(kTableMarkerCode));
    EXPECT_EQ(fresh.trackedCount(), 0);
    EXPECT_FALSE(fresh.getPose(kTableMarkerCode, pose));
    EXPECT_FALSE(fresh.getRelativePose(kTableMarkerCode, kTableMarkerCode, pose));
    EXPECT_EQ(pose.t.x, 7.0f);
    fresh.processFrame(cv::Mat());  // no frame: nothing to find
    EXPECT_EQ(fresh.trackedCount(), 0);
}

TEST_F(TrackerFixture, RelativePoses) {
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f corners[4];
    const MarkerPose table = viewPose(-0.03f, 0.0f, 0.45f, 0.3f, 0.5f, 0.2f);
    const MarkerPose bumper = viewPose(0.08f, 0.05f, 0.4f, 1.2f, 0.4f, 0.9f);
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Table, table, corners));
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Bumper1, bumper, corners));
    track(frame);
    ASSERT_EQ(tracker.trackedCount(), 2);

    MarkerPose self;
    ASSERT_TRUE(tracker.getRelativePose(kTableMarkerCode, kTableMarkerCode, self));
    EXPECT_NEAR(self.t.x, 0.0f, 1e-5);
    EXPECT_NEAR(self.t.y, 0.0f, 1e-5);
    EXPECT_NEAR(self.t.z, 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(self.q.w), 1.0f, 1e-5);

    // The bumper card in the table's frame: about 0.11 m right of the table
    // centre along the table's x axis, whatever the camera sees.
    MarkerPose relative;
    ASSERT_TRUE(tracker.getRelativePose(kTableMarkerCode, kBumperMarkerCodes[0], relative));
    const Quaternion inverseTable{-table.q.x, -table.q.y, -table.q.z, table.q.w};
    const Quaternion expectedQ = multiplyQuaternions(
        inverseTable, Quaternion{bumper.q.x, bumper.q.y, bumper.q.z, bumper.q.w});
    const Quaternion d{bumper.t.x - table.t.x, bumper.t.y - table.t.y, bumper.t.z - table.t.z,
                       0.0f};
    const Quaternion turned =
        multiplyQuaternions(multiplyQuaternions(inverseTable, d),
                            Quaternion{table.q.x, table.q.y, table.q.z, table.q.w});
    MarkerPose expected{{turned.x, turned.y, turned.z}, expectedQ};
    EXPECT_NEAR(relative.t.x, expected.t.x, 0.004);
    EXPECT_NEAR(relative.t.y, expected.t.y, 0.004);
    EXPECT_NEAR(relative.t.z, expected.t.z, 0.004);
    EXPECT_LT(testing::rotationAngleDegrees(relative, expected), 1.5);

    MarkerPose untouched;
    untouched.t.x = 3.0f;
    EXPECT_FALSE(tracker.getRelativePose(kTableMarkerCode, kLeftButtonCode, untouched));
    EXPECT_FALSE(tracker.getRelativePose(kLeftButtonCode, kTableMarkerCode, untouched));
    EXPECT_EQ(untouched.t.x, 3.0f);
}

TEST_F(TrackerFixture, FrameProcessedTwiceGivesTheSameRegistry) {
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f corners[4];
    cv::RNG rng(7);
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Table,
                                    viewPose(0.0f, 0.01f, 0.5f, 0.5f, 0.4f, 0.1f), corners));
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Bumper2,
                                    viewPose(0.1f, 0.05f, 0.4f, 2.0f, 0.3f, 2.0f), corners));
    addNoise(frame, 3.0, rng);
    track(frame);
    ASSERT_EQ(tracker.trackedCount(), 2);
    const std::vector<TrackedMarker> first = tracker.trackedMarkers();
    tracker.processFrame(last);
    const std::vector<TrackedMarker>& second = tracker.trackedMarkers();
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].code, first[i].code);
        EXPECT_EQ(std::memcmp(&second[i].pose, &first[i].pose, sizeof(MarkerPose)), 0);
    }
    // A frame without the markers empties the registry.
    track(testing::whiteFrame());
    EXPECT_EQ(tracker.trackedCount(), 0);
    EXPECT_FALSE(tracker.isTracked(kTableMarkerCode));
}

// A printed marker painted straight into a stored frame with its black square
// covering exactly columns x0 .. x0 + width - 1 and rows y0 .. y0 + height - 1
// (printed top at the highest stored row, as a camera frame stores it).
cv::Mat paintedMarker(int code, int x0, int y0, int width, int height) {
    cv::Mat frame = testing::whiteFrame(160, 120);
    const float cw = width / 6.0f, ch = height / 6.0f;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            const bool ring = r == 0 || c == 0 || r == 5 || c == 5;
            if (!ring && !((code >> (15 - 4 * (r - 1) - (c - 1))) & 1)) {
                continue;
            }
            // Pixel (x, y) covers [x - 0.5, x + 0.5]; printed row r counts down
            // from the top, which is stored last.
            const float left = x0 - 0.5f + c * cw, top = y0 - 0.5f + (5 - r) * ch;
            const cv::Point2f cell[4] = {
                {left, top}, {left + cw, top}, {left + cw, top + ch}, {left, top + ch}};
            fillConvexQuad(frame, cell, cv::Vec3b(0, 0, 0));
        }
    }
    return frame;
}

TEST_F(TrackerFixture, FarCardsDownToAbout20PixelsASide) {
    // The hole contour runs one pixel outside the black square, so its box is
    // two pixels wider and taller than the square.
    struct Case {
        int width, height;
        bool tracked;
    };
    const Case cases[] = {
        {30, 30, true},  {20, 20, true},  // box 22 x 22: a far card, below the former 500 px^2
        {17, 24, true},                   // box 19 x 26 = 494
        {24, 17, true},                   // lying the other way
        {18, 18, true},                   // cells of 3 px
        {11, 11, false},                  // box 13 x 13 = 169: below the smallest candidate
        {40, 5, false},                   // a bar, not a card
    };
    for (const Case& c : cases) {
        track(paintedMarker(kTableMarkerCode, 60, 40, c.width, c.height));
        EXPECT_EQ(tracker.isTracked(kTableMarkerCode), c.tracked) << c.width << " x " << c.height;
    }
}

TEST(MarkerTrackerPose, PoseThatIsNotFiniteIsNotRecorded) {
    // An edge length near the float limit puts the translation past it. The
    // marker file refuses such sizes; the tracker must cope with any it is given.
    struct Case {
        float size;
        bool tracked;
    };
    const Case cases[] = {{0.08f, true}, {3e38f, false}, {-3e38f, false}};
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f corners[4];
    ASSERT_TRUE(
        testing::renderCard(frame, CardRole::Table, viewPose(0, 0, 0.4f, 0.3f, 0.3f, 0), corners));
    for (const Case& c : cases) {
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig({{kTableMarkerCode, c.size, 1}});
        tracker.processFrame(frame);
        EXPECT_EQ(tracker.isTracked(kTableMarkerCode), c.tracked) << "size " << c.size;
        EXPECT_EQ(tracker.trackedCount(), c.tracked ? 1 : 0) << "size " << c.size;
    }
}

TEST_F(TrackerFixture, FixedThresholdDecidesWhatIsDark) {
    // Ink at grey 100: in manual mode dark only while the level is at least
    // 100; the automatic binarisation finds it whatever the manual level was.
    MarkerAppearance grey;
    grey.ink = cv::Vec3b(100, 100, 100);
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f corners[4];
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Table,
                                    viewPose(0.0f, 0.0f, 0.4f, 0.2f, 0.2f, 0.0f), corners, grey));
    ASSERT_TRUE(tracker.setThreshold(120));
    track(frame);
    EXPECT_EQ(tracker.trackedCount(), 1) << "threshold 120";
    ASSERT_TRUE(tracker.setThreshold(90));
    // As a new picture: the card found a frame ago would be followed.
    tracker.forgetHistory();
    tracker.processFrame(frame);
    EXPECT_EQ(tracker.trackedCount(), 0) << "threshold 90";
    tracker.setAutomaticThreshold();
    tracker.processFrame(frame);
    EXPECT_EQ(tracker.trackedCount(), 1) << "automatic";
}

TEST(MarkerTrackerThreshold, SetThresholdTakesLevelsFrom0To255) {
    struct Case {
        int level;
        bool accepted;
    };
    const Case cases[] = {{0, true}, {121, true}, {255, true}, {-1, false}, {256, false}};
    for (const Case& c : cases) {
        MarkerTracker tracker;
        tracker.setThreshold(50);
        tracker.setAutomaticThreshold();
        EXPECT_EQ(tracker.setThreshold(c.level), c.accepted) << c.level;
        // A refused level changes nothing: still automatic, the old level kept.
        EXPECT_EQ(tracker.getThresholdMode(),
                  c.accepted ? ThresholdMode::Manual : ThresholdMode::Automatic)
            << c.level;
        EXPECT_EQ(tracker.getThreshold(), c.accepted ? c.level : 50) << c.level;
    }
}

}  // namespace
}  // namespace quorvex
