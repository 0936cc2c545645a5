// Reading the 4 x 4 code of a candidate: the 6 x 6 cell grid is mapped onto
// the refined quadrilateral by a perspective transform and the pixel nearest
// to each cell centre is taken as that cell's sample. The samples are read
// against this marker's own grey levels (its black ring and the white margin
// around it), never against a fixed grey value: in a dim room white paper is
// darker than mid-grey, and in an overexposed picture black ink is lighter.
// The levels are either one pair for the whole marker or planes across it
// (CodeLevels).
#include <algorithm>
#include <cmath>

#include "pose/pose_homography.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// Border cells in the order they are checked: the top and bottom rows
// pairwise, then the left and right columns of rows 1 to 4.
constexpr int kBorderCells[20] = {0, 30, 1, 31, 2,  32, 3,  33, 4,  34,
                                  5, 35, 6, 11, 12, 17, 18, 23, 24, 29};

// The margin (kMarginSamples places) is sampled one cell outside the ring,
// all round: grid rows and columns -1 and 6. At least half of the places must
// lie in the picture.
constexpr int kMinMarginSamples = kMarginSamples / 2;

// Median of n values (reorders them).
int median(int* values, int n) {
    std::nth_element(values, values + n / 2, values + n);
    return values[n / 2];
}

// The nearest pixel of grid point (j, i) under h, rounding half up; false
// when it falls outside the picture or the point is at infinity.
bool gridPixel(const cv::Matx33d& h, const cv::Mat& grey, int j, int i, int& value) {
    const float w = static_cast<float>(h(2, 0) * j + h(2, 1) * i + h(2, 2));
    if (w == 0.0f) {
        return false;
    }
    const float x = static_cast<float>(h(0, 0) * j + h(0, 1) * i + h(0, 2)) / w;
    const float y = static_cast<float>(h(1, 0) * j + h(1, 1) * i + h(1, 2)) / w;
    // The comparisons are false for NaN too.
    const float width = static_cast<float>(grey.cols), height = static_cast<float>(grey.rows);
    if (!(x >= 0.0f && y >= 0.0f && x + 0.5f < width && y + 0.5f < height)) {
        return false;
    }
    const int col = static_cast<int>(x + 0.5f);
    const int row = static_cast<int>(y + 0.5f);
    if (col >= grey.cols || row >= grey.rows) {
        return false;
    }
    value = grey.ptr<unsigned char>(row)[col];
    return true;
}

// Least-squares plane g = c0 + c1 j + c2 i through n grey values at grid
// places (j, i); false when the places lie on one line.
bool fitPlane(const int* values, const int (*places)[2], int n, cv::Vec3d& plane) {
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d right(0.0, 0.0, 0.0);
    for (int k = 0; k < n; ++k) {
        const cv::Vec3d x(1.0, places[k][0], places[k][1]);
        normal += x * x.t();
        right += values[k] * x;
    }
    // The places are whole grid steps apart: a determinant this small means
    // they are on one line.
    if (!(std::fabs(cv::determinant(normal)) > 1e-6)) {
        return false;
    }
    plane = normal.inv(cv::DECOMP_LU) * right;
    return true;
}

// Twice the level between dark and light at each of the 36 cells (twice, so
// that the flat level of two whole grey values stays a whole number and
// 2 x sample compares with it exactly); false when dark and light are less
// than the contrast floor apart.
bool flatLevels(const int* ringSamples, const int* marginSamples, int marginCount, int minContrast,
                double twiceLevel[36], double& contrast) {
    // The medians reorder their values: they work on copies, so that each
    // sample keeps its place for the sloped levels.
    int ring[20];
    int margin[kMarginSamples];
    std::copy(ringSamples, ringSamples + 20, ring);
    std::copy(marginSamples, marginSamples + marginCount, margin);
    const int dark = median(ring, 20);
    const int light = median(margin, marginCount);
    if (light - dark < minContrast) {
        return false;
    }
    contrast = light - dark;
    std::fill(twiceLevel, twiceLevel + 36, static_cast<double>(dark + light));
    return true;
}

// The same from planes fitted to the ring's and the margin's samples.
bool slopedLevels(const int* ring, const int (*ringPlaces)[2], const int* margin,
                  const int (*marginPlaces)[2], int marginCount, int minContrast,
                  double twiceLevel[36], double& contrast) {
    cv::Vec3d dark, light;
    if (!fitPlane(ring, ringPlaces, 20, dark) ||
        !fitPlane(margin, marginPlaces, marginCount, light)) {
        return false;
    }
    const auto twiceAt = [&](int j, int i) {
        return dark[0] + light[0] + (dark[1] + light[1]) * j + (dark[2] + light[2]) * i;
    };
    contrast = 255.0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const double d = dark[0] + dark[1] * j + dark[2] * i;
            const double l = light[0] + light[1] * j + light[2] * i;
            if (!(l - d >= minContrast)) {
                return false;
            }
            contrast = std::min(contrast, l - d);
            twiceLevel[6 * i + j] = twiceAt(j, i);
        }
    }
    // Planes are only a model of the light: the margin must read light
    // against them all round, as the ring reads dark. Where it does not (a
    // shadow too deep, a sharp edge, something dark beside the card) the
    // levels do not describe this card.
    for (int k = 0; k < marginCount; ++k) {
        if (!(2 * margin[k] > twiceAt(marginPlaces[k][0], marginPlaces[k][1]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int readCode(const cv::Mat& grey, const cv::Point2f corners[4], const TrackerParams& params,
             CodeLevels levels) {
    GridSamples grid;
    return sampleGrid(grey, corners, grid) ? classifyCells(grid, levels, params).code : -1;
}

bool sampleGrid(const cv::Mat& grey, const cv::Point2f corners[4], GridSamples& grid) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    // A singular system (corners on a line or in one place) leaves a matrix
    // that sends every cell to one point.
    if (!(std::fabs(cv::determinant(h)) > 0.0)) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            if (!gridPixel(h, grey, j, i, grid.cells[6 * i + j])) {
                return false;
            }
        }
    }
    grid.marginCount = 0;
    for (int k = -1; k <= 6; ++k) {
        // Rows -1 and 6 in full, columns -1 and 6 between them.
        const int places[4][2] = {{k, -1}, {k, 6}, {-1, k}, {6, k}};
        for (int p = 0; p < 4; ++p) {
            if ((p >= 2 && (k == -1 || k == 6))) {
                continue;  // the corners are in the rows already
            }
            int value = 0;
            if (gridPixel(h, grey, places[p][0], places[p][1], value)) {
                grid.marginPlaces[grid.marginCount][0] = places[p][0];
                grid.marginPlaces[grid.marginCount][1] = places[p][1];
                grid.margin[grid.marginCount++] = value;
            }
        }
    }
    return grid.marginCount >= kMinMarginSamples;
}

CodeReading classifyCells(const GridSamples& grid, CodeLevels levels, const TrackerParams& params) {
    CodeReading reading;
    int ring[20];
    int ringPlaces[20][2];
    for (int k = 0; k < 20; ++k) {
        ring[k] = grid.cells[kBorderCells[k]];
        ringPlaces[k][0] = kBorderCells[k] % 6;
        ringPlaces[k][1] = kBorderCells[k] / 6;
    }
    double twiceLevel[36];
    double contrast = 0.0;
    const bool separated =
        levels == CodeLevels::Flat
            ? flatLevels(ring, grid.margin, grid.marginCount, params.minCodeContrast, twiceLevel,
                         contrast)
            : slopedLevels(ring, ringPlaces, grid.margin, grid.marginPlaces, grid.marginCount,
                           params.minCodeContrast, twiceLevel, contrast);
    if (!separated) {
        return reading;
    }
    // Dark: below the midpoint of the two levels.
    for (int cell : kBorderCells) {
        if (2 * grid.cells[cell] >= twiceLevel[cell]) {
            return reading;
        }
    }
    int code = 0;
    // Each cell's distance from its level is at most half the contrast when
    // it lies between the two levels: clarity 1 is as dark as the ring or as
    // light as the margin.
    double clarity = 1.0;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            const int cell = 6 * i + j;
            code = (code << 1) | (2 * grid.cells[cell] < twiceLevel[cell] ? 1 : 0);
            clarity =
                std::min(clarity, std::fabs(2 * grid.cells[cell] - twiceLevel[cell]) / contrast);
        }
    }
    reading.code = code;
    reading.clarity = clarity;
    return reading;
}

}  // namespace quorvex
