// Reading the 6 x 6 cell grid of a candidate from the grey image.
#include <gtest/gtest.h>

#include <cmath>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

// A 100 x 100 grey image holding a 6 x 6 grid of 10-pixel cells whose outer
// corners are (10, 10) to (70, 70): cell (i, j) covers columns 10 + 10 j to
// 19 + 10 j and rows 10 + 10 i to 19 + 10 i, its centre sampled at (15 + 10 j,
// 15 + 10 i) when the corners are given as `upright`.
class CodeReaderFixture : public ::testing::Test {
  protected:
    static constexpr int kLight = 200;
    static constexpr int kDark = 30;

    void SetUp() override { tracker.greyFrame() = cv::Mat(100, 100, CV_8UC1, cv::Scalar(kLight)); }

    void paintCell(int i, int j, int value) {
        tracker.greyFrame()(cv::Rect(10 + 10 * j, 10 + 10 * i, 10, 10)).setTo(value);
    }
    // Border ring at `border`, inner cells from `code` (dark bits at `dark`,
    // light ones at `light`), laid out as the upright corners read them.
    void paintMarker(int code, int dark = kDark, int light = kLight, int border = kDark) {
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 6; ++j) {
                bool ring = i == 0 || j == 0 || i == 5 || j == 5;
                int value =
                    ring ? border : (((code >> (15 - 4 * (i - 1) - (j - 1))) & 1) ? dark : light);
                paintCell(i, j, value);
            }
        }
    }
    // The corners turned by `shift` places: corner k of the result is corner
    // k + shift of the given order.
    static void shifted(const cv::Point2f in[4], int shift, cv::Point2f out[4]) {
        for (int k = 0; k < 4; ++k) {
            out[k] = in[(k + shift) % 4];
        }
    }

    const cv::Point2f upright[4] = {{10, 10}, {10, 70}, {70, 70}, {70, 10}};
    MarkerTracker tracker;
};

TEST_F(CodeReaderFixture, InnerCellsGiveTheCode) {
    const int codes[] = {0x0000, 0xFFFF, 0x0066, 0x8001, 40400, 36351};
    for (int code : codes) {
        paintMarker(code);
        EXPECT_EQ(tracker.readCode(upright), code) << "code " << code;
    }
}

TEST_F(CodeReaderFixture, DarkMeansAtMost127) {
    // Every inner cell at the grey level: dark gives 0xFFFF, light 0.
    struct Case {
        int level, code;
    };
    const Case cases[] = {{0, 0xFFFF}, {127, 0xFFFF}, {128, 0}, {241, 0}, {242, 0}, {255, 0}};
    for (const Case& c : cases) {
        paintMarker(0xFFFF, c.level, c.level);
        EXPECT_EQ(tracker.readCode(upright), c.code) << "inner cells at " << c.level;
    }
    // The ring follows the same rule: saturated white is no border.
    const Case borders[] = {{0, 0x0066}, {127, 0x0066}, {128, -1}, {242, -1}, {255, -1}};
    for (const Case& c : borders) {
        paintMarker(0x0066, kDark, kLight, c.level);
        EXPECT_EQ(tracker.readCode(upright), c.code) << "border cells at " << c.level;
    }
}

TEST_F(CodeReaderFixture, AnyLightBorderCellRejects) {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            if (i != 0 && j != 0 && i != 5 && j != 5) {
                continue;
            }
            paintMarker(0xFFFF);
            paintCell(i, j, 128);
            EXPECT_EQ(tracker.readCode(upright), -1) << "light border cell " << 6 * i + j;
        }
    }
}

TEST_F(CodeReaderFixture, CornerOrderPlacesTheCells) {
    // Corners (70, 10), (70, 70), (10, 70), (10, 10), the clockwise order of an
    // accepted candidate: along a grid row the samples move to lower columns.
    const cv::Point2f clockwise[4] = {{70, 10}, {70, 70}, {10, 70}, {10, 10}};
    struct Case {
        int column, row;  // the one dark inner cell's centre pixel
        int uprightCode, clockwiseCode;
    };
    const Case cases[] = {
        {25, 25, 1 << 15, 1 << 12},  // cell (1, 1) upright; (1, 4) clockwise
        {55, 25, 1 << 12, 1 << 15},  // cell (1, 4) upright; (1, 1) clockwise
        {55, 55, 1 << 0, 1 << 3},    // cell (4, 4) upright; (4, 1) clockwise
        {35, 45, 1 << 6, 1 << 5},    // cell (3, 2) upright; (3, 3) clockwise
    };
    for (const Case& c : cases) {
        paintMarker(0);
        tracker.greyFrame()(cv::Rect(c.column - 5, c.row - 5, 10, 10)).setTo(kDark);
        EXPECT_EQ(tracker.readCode(upright), c.uprightCode) << c.column << "," << c.row;
        EXPECT_EQ(tracker.readCode(clockwise), c.clockwiseCode) << c.column << "," << c.row;
    }
}

TEST_F(CodeReaderFixture, ShiftedCornerOrderReadsTheTurnedCode) {
    for (int code : testing::kGameCodes) {
        paintMarker(code);
        for (int shift = 0; shift < 4; ++shift) {
            cv::Point2f corners[4];
            shifted(upright, shift, corners);
            EXPECT_EQ(tracker.readCode(corners), MarkerTracker::rotateCode(code, shift))
                << "code " << code << " shift " << shift;
        }
    }
}

TEST_F(CodeReaderFixture, CellsThatCannotBeSampledReject) {
    // Everything dark, so a reader that clamped or skipped the missing cells
    // would find a complete ring and a code.
    tracker.greyFrame().setTo(0);
    struct Case {
        const char* what;
        cv::Point2f corners[4];
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"left of the picture", {{-10, 10}, {-10, 70}, {50, 70}, {50, 10}}},
        {"above the picture", {{10, -8}, {10, 52}, {70, 52}, {70, -8}}},
        {"right of the picture", {{45, 10}, {45, 70}, {105, 70}, {105, 10}}},
        {"below the picture", {{10, 45}, {10, 105}, {70, 105}, {70, 45}}},
        {"not a number", {{nan, 10}, {10, 70}, {70, 70}, {70, 10}}},
        {"far away", {{1e30f, 10}, {10, 70}, {70, 70}, {70, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracker.readCode(c.corners), -1) << c.what;
    }
    EXPECT_EQ(tracker.readCode(upright), 0xFFFF) << "the same picture inside the frame";
}

}  // namespace
}  // namespace quorvex
