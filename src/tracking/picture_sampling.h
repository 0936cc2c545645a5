// Small helpers that every stage of the follower shares: a grid point mapped
// into the picture through a homography, and the picture's grey value at a
// point between pixel centres. Inline: the edge search calls them for every
// pixel of every search line.
//
// Grid coordinates as in tracker_stages.h; picture coordinates are stored-frame
// pixels with pixel centres on whole numbers.
#pragma once

#include <cmath>
#include <opencv2/core.hpp>

namespace quorvex {

// The grid point `p` mapped by the homography `h` (grid to picture).
inline cv::Point2f mapGridPoint(const cv::Matx33d& h, cv::Point2f p) {
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return cv::Point2f(static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w),
                       static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w));
}

inline bool isFinitePoint(cv::Point2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Bilinear grey value of an 8-bit grey picture; false outside the picture
// (and for points that are not finite).
inline bool greyAt(const cv::Mat& grey, cv::Point2f p, float& value) {
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < grey.cols - 1 && p.y < grey.rows - 1)) {
        return false;
    }
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const float fx = p.x - x, fy = p.y - y;
    const unsigned char* r0 = grey.ptr<unsigned char>(y) + x;
    const unsigned char* r1 = grey.ptr<unsigned char>(y + 1) + x;
    const float top = r0[0] + (r0[1] - r0[0]) * fx;
    const float bottom = r1[0] + (r1[1] - r1[0]) * fx;
    value = top + (bottom - top) * fy;
    return true;
}

}  // namespace quorvex
