// Reading the 4 x 4 code of a candidate: the 6 x 6 cell grid is mapped onto
// the refined quadrilateral by a perspective transform and the pixel nearest
// to each cell centre is taken as that cell's sample.
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

// A sample is dark when it is at most this grey level.
constexpr int kDarkMax = 127;

// Border cells in the order they are checked: the top and bottom rows
// pairwise, then the left and right columns of rows 1 to 4.
constexpr int kBorderCells[20] = {0, 30, 1, 31, 2,  32, 3,  33, 4,  34,
                                  5, 35, 6, 11, 12, 17, 18, 23, 24, 29};

// Homography mapping the grid's outer corners (-0.5, -0.5), (-0.5, 5.5),
// (5.5, 5.5), (5.5, -0.5) to `to`, row by row with m[8] = 1. Solved on the
// stack; false when the corners are degenerate.
bool gridHomography(const cv::Point2f to[4], float m[9]) {
    static const double from[4][2] = {{-0.5, -0.5}, {-0.5, 5.5}, {5.5, 5.5}, {5.5, -0.5}};
    cv::Matx<double, 8, 8> a = cv::Matx<double, 8, 8>::zeros();
    cv::Vec<double, 8> b;
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1];
        const double u = to[i].x, v = to[i].y;
        a(i, 0) = x;
        a(i, 1) = y;
        a(i, 2) = 1;
        a(i, 6) = -x * u;
        a(i, 7) = -y * u;
        b[i] = u;
        a(i + 4, 3) = x;
        a(i + 4, 4) = y;
        a(i + 4, 5) = 1;
        a(i + 4, 6) = -x * v;
        a(i + 4, 7) = -y * v;
        b[i + 4] = v;
    }
    cv::Vec<double, 8> h;
    if (!cv::solve(a, b, h, cv::DECOMP_LU)) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        m[i] = static_cast<float>(h[i]);
    }
    m[8] = 1.0f;
    return true;
}

}  // namespace

int MarkerTracker::readCode(const cv::Point2f corners[4]) const {
    if (greyImage.empty() || greyImage.type() != CV_8UC1) {
        return -1;
    }
    float m[9];
    if (!gridHomography(corners, m)) {
        return -1;
    }
    const float width = static_cast<float>(greyImage.cols);
    const float height = static_cast<float>(greyImage.rows);
    bool dark[36];
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const float w = m[6] * j + m[7] * i + m[8];
            if (w == 0.0f) {
                return -1;  // cell centre at infinity: cannot be sampled
            }
            const float x = (m[0] * j + m[1] * i + m[2]) / w;
            const float y = (m[3] * j + m[4] * i + m[5]) / w;
            // Nearest pixel, rounding half up; a centre outside the picture
            // (or not a number) rejects the candidate.
            if (!(x >= 0.0f && y >= 0.0f && x + 0.5f < width && y + 0.5f < height)) {
                return -1;
            }
            const int col = static_cast<int>(x + 0.5f);
            const int row = static_cast<int>(y + 0.5f);
            if (col >= greyImage.cols || row >= greyImage.rows) {
                return -1;
            }
            dark[6 * i + j] = greyImage.ptr<unsigned char>(row)[col] <= kDarkMax;
        }
    }
    for (int cell : kBorderCells) {
        if (!dark[cell]) {
            return -1;
        }
    }
    int code = 0;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            code = (code << 1) | (dark[6 * i + j] ? 1 : 0);
        }
    }
    return code;
}

}  // namespace quorvex
