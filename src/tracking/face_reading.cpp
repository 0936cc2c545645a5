#include "tracking/face_reading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pose/pose_homography.h"
#include "tracking/picture_sampling.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// The light and dark levels are quartiles of the margin's and the ring's
// samples, not medians: a hand over up to half of either leaves them to the card.
constexpr double kLevelQuantile = 0.25;

// A side of the black square counts as cut short when, of its four inner ring
// cells that read dark with paper inside them, at least two and at least
// three quarters have no paper beyond them: a fingertip on the margin covers
// one or two of four.
constexpr int kMinCutCells = 2;
constexpr double kCutShare = 0.75;

double quantile(std::vector<int>& values, double q) {
    const size_t k = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

// The sides of the black square along which the outline looks cut short
// (see kMinCutCells), from the cells as read; `read` reads one more cell.
template <typename Read>
int cutSides(int code, const int (&cells)[6][6], const Read& read) {
    int sides = 0;
    for (int side = 0; side < 4; ++side) {
        int cut = 0, seen = 0;
        for (int k = 1; k <= 4; ++k) {
            const int column = side == 0 ? -1 : side == 1 ? 6 : k;
            const int row = side == 2 ? -1 : side == 3 ? 6 : k;
            // One step inward, across the side.
            const int stepColumn = side == 0 ? 1 : side == 1 ? -1 : 0;
            const int stepRow = side == 2 ? 1 : side == 3 ? -1 : 0;
            const int ringColumn = column + stepColumn, ringRow = row + stepRow;
            int paperColumn = ringColumn + stepColumn, paperRow = ringRow + stepRow;
            while (paperColumn >= 1 && paperColumn <= 4 && paperRow >= 1 && paperRow <= 4 &&
                   faceCellDark(code, paperColumn, paperRow)) {
                paperColumn += stepColumn;
                paperRow += stepRow;
            }
            const bool paperInside = paperColumn >= 1 && paperColumn <= 4 && paperRow >= 1 &&
                                     paperRow <= 4 && cells[paperRow][paperColumn] > 0;
            const int margin = read(column, row);
            if (paperInside && cells[ringRow][ringColumn] < 0 && margin != 2) {
                ++seen;
                cut += margin == 0;
            }
        }
        sides += cut >= kMinCutCells && cut >= kCutShare * seen;
    }
    return sides;
}

}  // namespace

bool cardLevels(const cv::Mat& grey, const cv::Matx33d& gridToPicture, int minContrast,
                CardLevels& levels) {
    std::vector<int> ring, margin;
    for (int row = -1; row <= 6; ++row) {
        for (int column = -1; column <= 6; ++column) {
            const bool outer = row == -1 || row == 6 || column == -1 || column == 6;
            const bool onRing = !outer && (row == 0 || row == 5 || column == 0 || column == 5);
            float value = 0.0f;
            if ((outer || onRing) &&
                greyAt(grey, mapGridPoint(gridToPicture, cv::Point2f(column, row)), value)) {
                (outer ? margin : ring).push_back(static_cast<int>(value + 0.5f));
            }
        }
    }
    if (ring.size() < 10 || margin.size() < 14) {
        return false;
    }
    levels.dark = quantile(ring, kLevelQuantile);
    levels.light = quantile(margin, 1.0 - kLevelQuantile);
    return levels.light - levels.dark >= minContrast;
}

bool readFace(const cv::Mat& grey, int code, const cv::Matx33d& gridToPicture,
              const TrackerParams& params, FaceReading& reading) {
    CardLevels levels;
    if (!cardLevels(grey, gridToPicture, params.minCodeContrast, levels)) {
        return false;
    }
    const double dark = levels.dark, light = levels.light;
    // Where a cell lies between the levels: -1 clearly dark, 1 clearly light,
    // 0 neither (a hand, a shadow's edge, blur), 2 outside the picture.
    const auto read = [&](int column, int row) {
        float value = 0.0f;
        if (!greyAt(grey, mapGridPoint(gridToPicture, cv::Point2f(column, row)), value)) {
            return 2;
        }
        const double twice = 2.0 * value;
        if (std::fabs(twice - (dark + light)) / (light - dark) < params.followCellClarity) {
            return 0;
        }
        return twice < dark + light ? -1 : 1;
    };
    int cells[6][6];
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const int r = read(column, row);
            if (r == 2) {
                return false;  // the card reaches out of the picture
            }
            cells[row][column] = r;
            reading.reads[row][column] = static_cast<signed char>(r);
            if (r == 0) {
                continue;
            }
            ++reading.clearCells;
            if (row >= 1 && row <= 4 && column >= 1 && column <= 4) {
                ++reading.clearCodeCells;
            }
            if ((r < 0) != faceCellDark(code, column, row)) {
                ++reading.mismatches;
            }
        }
    }
    // Paper lies outside the ring all round. A side along which the ring
    // reads dark but the margin beyond it does not read light, while the
    // card's own paper just inside reads light (so no shadow lies there), is
    // an outline cut short by something straight lying along the card (a
    // hand's edge): the card is larger than the corners say.
    reading.cutSides += cutSides(code, cells, read);
    return true;
}

bool faceReadsWhole(const cv::Mat& grey, int code, const cv::Point2f corners[4],
                    const TrackerParams& params) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    CardLevels levels;
    if (!(std::fabs(cv::determinant(h)) > 0.0) ||
        !cardLevels(grey, h, params.minCodeContrast, levels)) {
        return false;
    }
    const double dark = levels.dark, light = levels.light;
    // The centre and four places a quarter cell from it toward the corners:
    // far enough from the cell's sides that a printed edge's blur leaves them.
    constexpr float kWholeOffsetCells = 0.25f;
    const cv::Point2f places[5] = {{0.0f, 0.0f},
                                   {-kWholeOffsetCells, -kWholeOffsetCells},
                                   {kWholeOffsetCells, -kWholeOffsetCells},
                                   {-kWholeOffsetCells, kWholeOffsetCells},
                                   {kWholeOffsetCells, kWholeOffsetCells}};
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool printedDark = faceCellDark(code, column, row);
            for (const cv::Point2f& d : places) {
                float value = 0.0f;
                if (!greyAt(grey, mapGridPoint(h, cv::Point2f(column, row) + d), value)) {
                    return false;
                }
                const double twice = 2.0 * value;
                if (std::fabs(twice - (dark + light)) / (light - dark) < params.followCellClarity ||
                    (twice < dark + light) != printedDark) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace quorvex
