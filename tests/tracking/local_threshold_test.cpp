// The local binarisation against a direct sum over each pixel's window.
#include <gtest/gtest.h>

#include <algorithm>

#include "tracking/local_threshold.h"

namespace quorvex {
namespace {

// Light where grey > mean of the window (edge pixels repeated) - offset.
cv::Mat reference(const cv::Mat& grey, int window, int offset) {
    cv::Mat out(grey.size(), CV_8UC1);
    const int half = window / 2;
    for (int r = 0; r < grey.rows; ++r) {
        for (int c = 0; c < grey.cols; ++c) {
            long sum = 0;
            for (int dr = -half; dr <= half; ++dr) {
                for (int dc = -half; dc <= half; ++dc) {
                    sum += grey.at<uchar>(std::clamp(r + dr, 0, grey.rows - 1),
                                          std::clamp(c + dc, 0, grey.cols - 1));
                }
            }
            const double mean = static_cast<double>(sum) / (window * window);
            out.at<uchar>(r, c) = grey.at<uchar>(r, c) > mean - offset ? 255 : 0;
        }
    }
    return out;
}

TEST(LocalThreshold, MatchesTheWindowMeanEverywhere) {
    struct Case {
        const char* what;
        cv::Size size;
        int window, offset;
    };
    const Case cases[] = {
        {"a picture larger than the window", {64, 48}, 7, 10},
        {"window wider than the picture", {5, 40}, 31, 10},
        {"window taller than the picture", {40, 3}, 9, 5},
        {"one pixel", {1, 1}, 3, 10},
        {"no offset", {33, 21}, 5, 0},
    };
    cv::RNG rng(5);
    LocalThresholdBuffers buffers;  // shared: sizes change between cases
    for (const Case& c : cases) {
        cv::Mat grey(c.size, CV_8UC1);
        rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
        // Flat patches and a step, where ties and the offset matter.
        grey(cv::Rect(0, 0, (c.size.width + 1) / 2, (c.size.height + 1) / 2)).setTo(90);
        cv::Mat binary;
        localThreshold(grey, c.window, c.offset, buffers, binary);
        const cv::Mat expected = reference(grey, c.window, c.offset);
        EXPECT_EQ(cv::countNonZero(binary != expected), 0) << c.what;
    }
}

TEST(LocalThreshold, FlatPaperIsLightAndACardEdgeDark) {
    // A dim desk (grey 60) with a black square (grey 12): with an offset the
    // flat paper stays light, the square's border pixels are dark.
    cv::Mat grey(60, 60, CV_8UC1, cv::Scalar(60));
    grey(cv::Rect(20, 20, 20, 20)).setTo(12);
    LocalThresholdBuffers buffers;
    cv::Mat binary;
    localThreshold(grey, 15, 10, buffers, binary);
    EXPECT_EQ(binary.at<uchar>(5, 5), 255) << "flat paper";
    EXPECT_EQ(binary.at<uchar>(20, 30), 0) << "the square's edge";
    EXPECT_EQ(binary.at<uchar>(19, 30), 255) << "the paper next to it";
}

}  // namespace
}  // namespace quorvex
