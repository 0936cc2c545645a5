// The layout drawing, read back from the marker sheets and from the picture
// quorvex-markers writes for the README: the table's outline in blue, as
// large as the stated scale makes 20 cm; the six cards' grey squares, each
// as large as its printed marker at that scale; the table card in the middle
// of the outline, the three bumper cards on the table's far half, the two
// button cards in front of it, left and right.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <string>
#include <vector>

#include "media_files.h"

namespace quorvex::testing {
namespace {

constexpr int kDpi = 300;
constexpr double kPixelsPerMm = kDpi / 25.4;
constexpr double kTableEdgeMm = 200.0;  // the table's floor, 20 cm square
constexpr double kOutlineLineMm = 0.4;  // the outline's stroke on paper
constexpr double kTableMarkerMm = 80.0;
constexpr double kOtherMarkerMm = 50.0;
constexpr double kSheetTolerancePx = 0.3 * kPixelsPerMm;  // 0.3 mm on paper

struct Square {
    double x, y, edge;  // centre and edge, pixels
};

struct Drawing {
    cv::Rect outline;  // the blue outline's outer box; empty when none
    std::vector<Square> squares;
};

// The table's outline is light blue; the cards' squares mid-grey (0.55), set
// apart from the black markers, the grey cut lines (0.6) and white paper.
Drawing findDrawing(const cv::Mat& bgr) {
    Drawing drawing;
    cv::Mat blue(bgr.size(), CV_8U, cv::Scalar(0));
    cv::Mat grey(bgr.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            const int b = p[0], g = p[1], r = p[2];
            blue.at<uchar>(y, x) = b > 200 && b - r > 80 ? 255 : 0;
            const bool even = std::abs(r - g) < 10 && std::abs(g - b) < 10;
            grey.at<uchar>(y, x) = even && g >= 125 && g <= 150 ? 255 : 0;
        }
    }
    std::vector<cv::Point> bluePixels;
    cv::findNonZero(blue, bluePixels);
    if (bluePixels.empty()) {
        return drawing;
    }
    drawing.outline = cv::boundingRect(bluePixels);
    // Squares near the outline only: a card of the sheet is never grey there.
    const int reach = drawing.outline.width;
    const cv::Rect near =
        cv::Rect(drawing.outline.x - reach, drawing.outline.y - reach, 3 * reach, 3 * reach) &
        cv::Rect(0, 0, bgr.cols, bgr.rows);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(grey(near), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        if (box.width < 10 || std::abs(box.width - box.height) > 3) {
            continue;  // the edge of a letter, not a square
        }
        drawing.squares.push_back({near.x + box.x + box.width / 2.0,
                                   near.y + box.y + box.height / 2.0,
                                   (box.width + box.height) / 2.0});
    }
    return drawing;
}

// Checks a drawing made at `pixelsPerDeskMm` pixels for each millimetre on
// the desk, with outline strokes `strokePx` wide; sizes and places within
// `tolerancePx`.
void checkDrawing(const Drawing& drawing, double pixelsPerDeskMm, double strokePx,
                  double tolerancePx) {
    ASSERT_FALSE(drawing.outline.empty()) << "no table outline";
    EXPECT_NEAR(drawing.outline.width - strokePx, kTableEdgeMm * pixelsPerDeskMm, tolerancePx);
    EXPECT_NEAR(drawing.outline.height - strokePx, kTableEdgeMm * pixelsPerDeskMm, tolerancePx);
    ASSERT_EQ(drawing.squares.size(), 6u) << "cards in the drawing";
    std::vector<Square> squares = drawing.squares;
    std::sort(squares.begin(), squares.end(),
              [](const Square& a, const Square& b) { return a.edge > b.edge; });
    const double centreX = drawing.outline.x + drawing.outline.width / 2.0;
    const double centreY = drawing.outline.y + drawing.outline.height / 2.0;
    const Square& table = squares[0];
    EXPECT_NEAR(table.edge, kTableMarkerMm * pixelsPerDeskMm, tolerancePx);
    EXPECT_NEAR(table.x, centreX, tolerancePx) << "the table card under the table's middle";
    EXPECT_NEAR(table.y, centreY, tolerancePx);
    int farHalf = 0, frontLeft = 0, frontRight = 0;
    for (size_t i = 1; i < squares.size(); ++i) {
        const Square& s = squares[i];
        EXPECT_NEAR(s.edge, kOtherMarkerMm * pixelsPerDeskMm, tolerancePx);
        const bool acrossTable = s.x > drawing.outline.x && s.x < drawing.outline.br().x;
        if (acrossTable && s.y > drawing.outline.y && s.y < centreY) {
            ++farHalf;
        } else if (s.y > drawing.outline.br().y) {
            (s.x < centreX ? frontLeft : frontRight) += 1;
        }
    }
    EXPECT_EQ(farHalf, 3) << "bumper cards on the table's far half";
    EXPECT_EQ(frontLeft, 1) << "a button card in front, on the left";
    EXPECT_EQ(frontRight, 1) << "a button card in front, on the right";
}

// The first page of a PDF at kDpi, in colour.
cv::Mat renderFirstPage(const std::string& pdf, const TempFolder& dir) {
    const CommandResult run =
        runCommand("pdftoppm -r " + std::to_string(kDpi) + " -png -f 1 -l 1 -singlefile " +
                   shellQuote(pdf) + " " + shellQuote(dir.file("page")) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    return cv::imread(dir.file("page.png"), cv::IMREAD_COLOR);
}

// The scale N the sheet states as "1:N".
int statedScale(const std::string& pdf) {
    const CommandResult text = runCommand("pdftotext " + shellQuote(pdf) + " - 2>/dev/null");
    std::smatch match;
    if (!std::regex_search(text.output, match, std::regex("Layout, 1:([0-9]+)"))) {
        ADD_FAILURE() << "no scale stated on the sheet:\n" << text.output;
        return 0;
    }
    return std::stoi(match[1]);
}

void checkSheet(const std::string& pdf) {
    const TempFolder dir;
    const cv::Mat page = renderFirstPage(pdf, dir);
    ASSERT_FALSE(page.empty());
    const int scale = statedScale(pdf);
    ASSERT_GT(scale, 0);
    checkDrawing(findDrawing(page), kPixelsPerMm / scale, kOutlineLineMm * kPixelsPerMm,
                 kSheetTolerancePx);
}

struct SheetCase {
    const char* name;
    const char* paper;      // --paper for the tool's own sheet
    const char* committed;  // the committed sheet in data/
};
const SheetCase kSheets[] = {
    {"a4", "a4", "data/markers.pdf"},
    {"letter", "letter", "data/markers-letter.pdf"},
};

void PrintTo(const SheetCase& sheet, std::ostream* out) {
    *out << sheet.name;
}

class LayoutDrawingSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(LayoutDrawingSheet, CommittedSheetShowsTheLayoutToScale) {
    checkSheet(sourcePath(GetParam().committed));
}

TEST_P(LayoutDrawingSheet, ToolDrawsTheLayoutToScale) {
    const TempFolder dir;
    const std::string pdf = dir.file("sheet.pdf");
    const CommandResult run =
        runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                   shellQuote(sourcePath("data/marker.cfg")) + " --paper " + GetParam().paper +
                   " --output " + shellQuote(pdf) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    checkSheet(pdf);
}

INSTANTIATE_TEST_SUITE_P(Papers, LayoutDrawingSheet, ::testing::ValuesIn(kSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// The README's picture: 1 pixel for each millimetre on the desk, the lines
// as thick as on a sheet at 1:10.
TEST(LayoutDrawing, PictureForTheReadmeIsToScale) {
    const TempFolder dir;
    const std::string png = dir.file("layout.png");
    const CommandResult run = runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                                         shellQuote(sourcePath("data/marker.cfg")) + " --output " +
                                         shellQuote(dir.file("sheet.pdf")) + " --layout-picture " +
                                         shellQuote(png) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat picture = cv::imread(png, cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty());
    checkDrawing(findDrawing(picture), 1.0, kOutlineLineMm * 10.0, 2.0);
}

// Drawn again over an old picture, the picture is replaced whole: a new
// file takes the name (a tool stopped half way leaves the old one).
TEST(LayoutDrawing, APictureDrawnAgainReplacesTheOldOneWhole) {
    const TempFolder dir;
    const std::string png = dir.writeText("layout.png", "an older picture\n");
    struct stat before {};
    ASSERT_EQ(::stat(png.c_str(), &before), 0);
    const CommandResult run = runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                                         shellQuote(sourcePath("data/marker.cfg")) + " --output " +
                                         shellQuote(dir.file("sheet.pdf")) + " --layout-picture " +
                                         shellQuote(png) + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    struct stat after {};
    ASSERT_EQ(::stat(png.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
    EXPECT_FALSE(cv::imread(png, cv::IMREAD_COLOR).empty());
}

// A list without all six game cards has no layout: the sheet shows none, and
// a picture of it is refused with status 1 and no file.
TEST(LayoutDrawing, OnlyForTheGameCards) {
    const TempFolder dir;
    const std::string config = dir.writeText("marker.cfg", "66#0.08\n9dd0#0.05\n");
    const std::string pdf = dir.file("sheet.pdf");
    const CommandResult sheet =
        runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " + shellQuote(config) +
                   " --output " + shellQuote(pdf) + " 2>&1");
    ASSERT_EQ(sheet.status, 0) << sheet.output;
    EXPECT_TRUE(findDrawing(renderFirstPage(pdf, dir)).outline.empty());
    const std::string png = dir.file("layout.png");
    const CommandResult picture = runCommand(std::string(QUORVEX_MARKERS_TOOL) + " --config " +
                                             shellQuote(config) + " --output " + shellQuote(pdf) +
                                             " --layout-picture " + shellQuote(png) + " 2>&1");
    EXPECT_EQ(picture.status, 1) << picture.output;
    EXPECT_NE(picture.output.find("does not list the game's six cards"), std::string::npos)
        << picture.output;
    EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace quorvex::testing
