// The corner refinement relies on the order in which OpenCV returns hole
// contours; this pins it, so that a library change reversing it is caught.
#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace quorvex {
namespace {

// A 140 x 120 picture of `ground` with a square of `square` in columns and
// rows 20..79.
cv::Mat squareOnGround(uchar ground, uchar square) {
    cv::Mat binary(120, 140, CV_8UC1, cv::Scalar(ground));
    binary(cv::Rect(20, 20, 60, 60)).setTo(square);
    return binary;
}

// The two-level contours the candidate search asks for.
struct TwoLevelContours {
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
};

TwoLevelContours findTwoLevelContours(const cv::Mat& binary) {
    TwoLevelContours found;
    cv::findContours(binary, found.contours, found.hierarchy, cv::RETR_CCOMP,
                     cv::CHAIN_APPROX_SIMPLE);
    return found;
}

TEST(HoleContours, DarkSquareIsAClockwiseSecondLevelContourOnTheBrightPixels) {
    const cv::Mat binary = squareOnGround(255, 0);
    const TwoLevelContours found = findTwoLevelContours(binary);
    const auto& contours = found.contours;
    const auto& hierarchy = found.hierarchy;

    int holes = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] < 0) {
            continue;
        }
        ++holes;
        std::vector<cv::Point> quad;
        cv::approxPolyDP(contours[i], quad, 0.02 * cv::arcLength(contours[i], true), true);
        ASSERT_EQ(quad.size(), 4u);
        // The contour runs on the bright pixels just outside the dark region
        // (the eight-connected trace cuts each corner pixel).
        for (const cv::Point& p : contours[i]) {
            EXPECT_EQ(binary.at<uchar>(p), 255) << p;
        }
        // Top-left, top-right, bottom-right, bottom-left with rows drawn
        // downward (clockwise on screen), starting anywhere.
        const cv::Point order[4] = {{19, 19}, {80, 19}, {80, 80}, {19, 80}};
        auto near = [](cv::Point a, cv::Point b) {
            return std::abs(a.x - b.x) + std::abs(a.y - b.y) <= 1;
        };
        int start = -1;
        for (int k = 0; k < 4; ++k) {
            if (near(quad[0], order[k])) {
                start = k;
            }
        }
        ASSERT_GE(start, 0) << quad[0];
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(near(quad[k], order[(start + k) % 4]))
                << "vertex " << k << " at " << quad[k] << ", expected near "
                << order[(start + k) % 4];
        }
    }
    EXPECT_EQ(holes, 1);
    // The bright ground is the one first-level contour.
    EXPECT_EQ(contours.size(), 2u);
}

TEST(HoleContours, BrightSquareOnDarkGroundIsNoHole) {
    const TwoLevelContours found = findTwoLevelContours(squareOnGround(0, 255));
    ASSERT_EQ(found.contours.size(), 1u);
    EXPECT_LT(found.hierarchy[0][3], 0);
}

}  // namespace
}  // namespace quorvex
