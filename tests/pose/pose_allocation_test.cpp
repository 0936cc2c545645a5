// The pose is computed for every marker candidate of every frame: after the
// first call, it must not touch the heap.
#include <functional>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "allocation_counter.h"
#include "pose/pose_estimate.h"
#include "pose/pose_homography.h"
#include "pose/pose_refine.h"

namespace quorvex {
namespace {

const cv::Point2f kFacing[4] = {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}};
const cv::Point2f kTilted[4] = {
    {-16.667f, 20.534f}, {-15.385f, -34.339f}, {46.154f, -34.339f}, {50.0f, 20.534f}};
const cv::Point2f kOnePoint[4] = {{10, -5}, {10, -5}, {10, -5}, {10, -5}};
const cv::Point2f kModel[4] = {{-0.04f, 0.04f}, {-0.04f, -0.04f}, {0.04f, -0.04f}, {0.04f, 0.04f}};

// Allocations of the second of two calls, counted around that call alone.
long allocationsAfterWarmUp(const std::function<void()>& call) {
    call();
    testing::AllocationCount counter;
    call();
    return counter.count();
}

TEST(PoseAllocations, NoHeapAllocationPerCall) {
    if (!testing::allocationCountingAvailable()) {
        GTEST_SKIP() << "allocation counting needs glibc and no AddressSanitizer";
    }
    // The counter must see an allocation where there is one: OpenCV's
    // homography returns a heap-allocated cv::Mat.
    EXPECT_GT(allocationsAfterWarmUp([] {
                  const cv::Mat h = cv::getPerspectiveTransform(kModel, kFacing);
                  EXPECT_EQ(h.rows, 3);
              }),
              0)
        << "the allocation counter counts nothing";

    Quaternion q;
    Vector3 t;
    bool ok = false;
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"homographyFromFourPoints", [] { (void)homographyFromFourPoints(kModel, kTilted); }},
        {"poseFromHomography",
         [&] { poseFromHomography(q, t, kTilted, 0.08f, CameraModel::kDesignedFocalPx); }},
        {"refinePose",
         [&] {
             Vector3 model[4];
             markerModelSquare(0.08f, model);
             refinePose(q, t, 4, kTilted, model, CameraModel::kDesignedFocalPx);
         }},
        {"estimateMarkerPose, facing", [&] { ok = estimateMarkerPose(q, t, kFacing, 0.08f); }},
        {"estimateMarkerPose, tilted", [&] { ok = estimateMarkerPose(q, t, kTilted, 0.08f); }},
        {"estimateMarkerPose, degenerate",
         [&] { ok = estimateMarkerPose(q, t, kOnePoint, 0.08f); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allocationsAfterWarmUp(c.call), 0) << c.name;
    }
    // The last case is flagged, through the singular homography.
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace quorvex
