// Tracking a frame must not allocate a work buffer: the grey, binary and
// local-mean images and the contour storage are the tracker's own, kept from
// frame to frame. Counted for every allocation of a quarter frame or more
// while the second and later frames of one size are tracked. Following a
// card under a hand is left out: it works on a region around the card.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "sources/desk_light.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);

// Six cards on a white desk, in the given light.
cv::Mat sixCards(DeskLight light) {
    cv::Mat frame = testing::whiteFrame();
    const float places[6][3] = {{0.0f, 0.0f, 0.08f},    {-0.1f, 0.07f, 0.05f},
                                {0.1f, 0.07f, 0.05f},   {0.12f, -0.05f, 0.05f},
                                {-0.1f, -0.09f, 0.05f}, {0.02f, -0.1f, 0.05f}};
    for (int k = 0; k < 6; ++k) {
        cv::Point2f corners[4];
        renderMarker(
            frame, kGameCards[k].code, places[k][2],
            viewPose(places[k][0], places[k][1], 0.5f, 40.0f * k * kDeg, 30.0f * kDeg, 0.0f),
            corners);
    }
    applyDeskLight(frame, light, 1.0);
    return frame;
}

TEST(TrackerAllocations, NoFrameSizedBufferPerFrame) {
    if (!testing::allocationCountingAvailable()) {
        GTEST_SKIP() << "allocation counting needs glibc and no AddressSanitizer";
    }
    const std::size_t quarterFrame = 640 * 480 / 4;
    // The counter must see a buffer where there is one.
    {
        testing::AllocationCount counter(quarterFrame);
        cv::Mat grey(480, 640, CV_8UC1);
        EXPECT_EQ(counter.count(), 1) << "the counter misses a frame-sized buffer";
    }
    const cv::Mat frames[] = {sixCards(DeskLight::Normal), sixCards(DeskLight::Dim),
                              sixCards(DeskLight::Shadow)};
    struct Case {
        const char* what;
        bool automatic;
    };
    const Case cases[] = {{"automatic threshold", true}, {"fixed threshold", false}};
    for (const Case& c : cases) {
        MarkerTracker tracker;
        tracker.setMarkerConfig(
            readMarkerConfig(testing::writeTempFile("alloc.cfg", testing::gameMarkerConfig())));
        if (!c.automatic) {
            tracker.setThreshold(120);
        }
        // Detection only: at the fixed level the table card is lost in the
        // dim frames, and following it searches a region of the picture
        // whose size follows the card's (its image pyramids are made anew).
        tracker.setFollowedCode(0);
        tracker.processFrame(frames[0]);  // the first frame sizes the buffers
        ASSERT_EQ(tracker.trackedCount(), 6) << c.what;
        testing::AllocationCount counter(quarterFrame);
        for (int pass = 0; pass < 3; ++pass) {
            for (const cv::Mat& frame : frames) {
                tracker.processFrame(frame);
            }
        }
        EXPECT_EQ(counter.count(), 0) << c.what;
    }
}

}  // namespace
}  // namespace quorvex
