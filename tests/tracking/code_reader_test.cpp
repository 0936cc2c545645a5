// Reading the 6 x 6 cell grid of a candidate from the grey image.
#include <gtest/gtest.h>

#include <algorithm>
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

    void SetUp() override { grey = cv::Mat(100, 100, CV_8UC1, cv::Scalar(kLight)); }

    void paintCell(int i, int j, int value) {
        grey(cv::Rect(10 + 10 * j, 10 + 10 * i, 10, 10)).setTo(value);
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
    cv::Mat grey;
    TrackerParams params;
};

TEST_F(CodeReaderFixture, InnerCellsGiveTheCode) {
    const int codes[] = {0x0000, 0xFFFF, 0x0066, 0x8001, kBumperMarkerCodes[0], kRightButtonCode};
    for (int code : codes) {
        paintMarker(code);
        EXPECT_EQ(readCode(grey, upright, params), code) << "code " << code;
    }
}

TEST_F(CodeReaderFixture, CellsReadAgainstTheMarkersOwnLevels) {
    // The margin around the grid, the ring, and the inner cells of code 0x0066.
    // In even light the sloped levels are flat and read the same, except
    // exactly on the contrast floor or the midpoint, where their fitted planes
    // may land a rounding error either side (kEither: not checked).
    constexpr int kEither = -2;
    struct Case {
        const char* what;
        int margin, ring, dark, light;
        int code;        // -1: rejected
        int slopedCode;  // the same with CodeLevels::Sloped
    };
    const Case cases[] = {
        {"printed card in good light", 200, 30, 30, 200, 0x0066, 0x0066},
        {"dim room: white 60, black 15", 60, 15, 15, 60, 0x0066, 0x0066},
        {"overexposed: white 255, black 200", 255, 200, 200, 255, 0x0066, 0x0066},
        {"a flat grey square", 128, 128, 128, 128, -1, -1},
        {"ring as light as its margin", 200, 200, 30, 200, -1, -1},
        {"ring and margin 19 apart: too close", 120, 101, 101, 120, -1, -1},
        {"ring and margin 20 apart", 120, 100, 100, 120, 0x0066, kEither},
        {"cells either side of the midpoint 115", 200, 30, 114, 116, 0x0066, 0x0066},
        {"cells at the midpoint are light", 200, 30, 115, 115, 0x0000, kEither},
        {"light cells brighter than the margin", 150, 20, 20, 255, 0x0066, 0x0066},
    };
    for (const Case& c : cases) {
        grey.setTo(c.margin);
        paintMarker(0x0066, c.dark, c.light, c.ring);
        EXPECT_EQ(readCode(grey, upright, params), c.code) << c.what;
        if (c.slopedCode != kEither) {
            EXPECT_EQ(readCode(grey, upright, params, CodeLevels::Sloped), c.slopedCode)
                << c.what << ", sloped levels";
        }
    }
}

TEST_F(CodeReaderFixture, SlopedLevelsFollowLightAcrossTheCard) {
    // Code 0x0066 printed (margin 200, ink 30), then lit by a gain that
    // changes across the picture's columns (or rows) 0..99; the grid spans
    // 10..69. Planes follow light that changes over much of the card, such as
    // a soft shadow's edge; a sharp edge within one cell is beyond them.
    constexpr int kWrong = -3;  // any result but the printed code
    struct Case {
        const char* what;
        bool alongRows;               // the gain changes down the rows, not along the columns
        float gainBefore, gainAfter;  // before edgeStart and after edgeEnd
        int edgeStart, edgeEnd;       // the gain changes linearly between them
        int flatCode;                 // -1: rejected
        int slopedCode;
    };
    const Case cases[] = {
        // Its white cells are darker than the one flat level of the card.
        {"soft shadow over the right half", false, 1.0f, 0.25f, 20, 60, kWrong, 0x0066},
        {"soft shadow over the left half", false, 0.25f, 1.0f, 20, 60, kWrong, 0x0066},
        {"soft shadow over the lower half", true, 1.0f, 0.25f, 20, 60, kWrong, 0x0066},
        // Both read a lamp's gentle falloff.
        {"lamp falling off across the card", false, 1.0f, 0.3f, 0, 99, 0x0066, 0x0066},
        // Paper and ink are both black in the shadow: the planes meet there.
        {"shadow too deep to read", false, 1.0f, 0.0f, 20, 60, kWrong, -1},
    };
    for (const Case& c : cases) {
        grey.setTo(kLight);
        paintMarker(0x0066, kDark, kLight, kDark);
        for (int y = 0; y < grey.rows; ++y) {
            for (int x = 0; x < grey.cols; ++x) {
                const int at = c.alongRows ? y : x;
                const float t =
                    std::clamp((at - c.edgeStart) / float(c.edgeEnd - c.edgeStart), 0.0f, 1.0f);
                const float gain = c.gainBefore + (c.gainAfter - c.gainBefore) * t;
                grey.at<uchar>(y, x) = cv::saturate_cast<uchar>(grey.at<uchar>(y, x) * gain);
            }
        }
        const int flat = readCode(grey, upright, params);
        if (c.flatCode == kWrong) {
            EXPECT_NE(flat, 0x0066) << c.what << ": the flat level should not read this";
        } else {
            EXPECT_EQ(flat, c.flatCode) << c.what;
        }
        EXPECT_EQ(readCode(grey, upright, params, CodeLevels::Sloped), c.slopedCode) << c.what;
    }
}

TEST_F(CodeReaderFixture, MarginMostlyOutsideThePictureRejects) {
    // The grid fills a 62 x 62 picture: the margin one cell outside it lies
    // beyond the picture, so the marker's light level is unknown.
    grey = cv::Mat(62, 62, CV_8UC1, cv::Scalar(kLight));
    const cv::Point2f whole[4] = {{1, 1}, {1, 61}, {61, 61}, {61, 1}};
    grey(cv::Rect(1, 1, 60, 10)).setTo(kDark);
    grey(cv::Rect(1, 51, 60, 10)).setTo(kDark);
    grey(cv::Rect(1, 1, 10, 60)).setTo(kDark);
    grey(cv::Rect(51, 1, 10, 60)).setTo(kDark);
    EXPECT_EQ(readCode(grey, whole, params), -1);
    EXPECT_EQ(readCode(grey, whole, params, CodeLevels::Sloped), -1);
}

TEST_F(CodeReaderFixture, AnyLightBorderCellRejects) {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            if (i != 0 && j != 0 && i != 5 && j != 5) {
                continue;
            }
            paintMarker(0xFFFF);
            paintCell(i, j, 128);
            EXPECT_EQ(readCode(grey, upright, params), -1) << "light border cell " << 6 * i + j;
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
        grey(cv::Rect(c.column - 5, c.row - 5, 10, 10)).setTo(kDark);
        EXPECT_EQ(readCode(grey, upright, params), c.uprightCode) << c.column << "," << c.row;
        EXPECT_EQ(readCode(grey, clockwise, params), c.clockwiseCode) << c.column << "," << c.row;
    }
}

TEST_F(CodeReaderFixture, ShiftedCornerOrderReadsTheTurnedCode) {
    for (const GameCard& card : kGameCards) {
        const int code = card.code;
        paintMarker(code);
        for (int shift = 0; shift < 4; ++shift) {
            cv::Point2f corners[4];
            shifted(upright, shift, corners);
            EXPECT_EQ(readCode(grey, corners, params), MarkerTracker::rotateCode(code, shift))
                << "code " << code << " shift " << shift;
        }
    }
}

TEST_F(CodeReaderFixture, CellsThatCannotBeSampledReject) {
    // An all-dark marker on light paper: a reader that clamped or skipped the
    // missing cells could still find a ring and a code.
    paintMarker(0xFFFF);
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
        EXPECT_EQ(readCode(grey, c.corners, params), -1) << c.what;
        EXPECT_EQ(readCode(grey, c.corners, params, CodeLevels::Sloped), -1)
            << c.what << ", sloped";
    }
    EXPECT_EQ(readCode(grey, upright, params), 0xFFFF) << "the same picture inside the frame";
}

}  // namespace
}  // namespace quorvex
