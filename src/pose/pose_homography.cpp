#include "pose/pose_homography.h"

#include <opencv2/core.hpp>

namespace quorvex {

cv::Matx33d homographyFromFourPoints(const cv::Point2f from[4], const cv::Point2f to[4]) {
    // Unknowns h00 h01 h02 h10 h11 h12 h20 h21. Row i says that from[i] maps
    // to to[i].x, row i + 4 that it maps to to[i].y:
    //   h00 x + h01 y + h02 - h20 x u - h21 y u = u
    //   h10 x + h11 y + h12 - h20 x v - h21 y v = v
    cv::Matx<double, 8, 8> a = cv::Matx<double, 8, 8>::zeros();
    cv::Vec<double, 8> b;
    for (int i = 0; i < 4; ++i) {
        const float x = from[i].x;
        const float y = from[i].y;
        const float u = to[i].x;
        const float v = to[i].y;
        a(i, 0) = a(i + 4, 3) = x;
        a(i, 1) = a(i + 4, 4) = y;
        a(i, 2) = a(i + 4, 5) = 1.0;
        // The products are rounded to single precision, as OpenCV forms them,
        // so that the system (and with it H) is the one OpenCV solves.
        a(i, 6) = -x * u;
        a(i, 7) = -y * u;
        a(i + 4, 6) = -x * v;
        a(i + 4, 7) = -y * v;
        b(i) = u;
        b(i + 4) = v;
    }
    // Matx::solve with DECOMP_LU runs cv::LU in place on copies of a and b:
    // no heap buffer, unlike cv::solve on cv::Mat. A singular system gives zeros.
    const cv::Matx<double, 8, 1> h = a.solve(b, cv::DECOMP_LU);
    return cv::Matx33d(h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), 1.0);
}

}  // namespace quorvex
