// The points along a card's sides (measureCardEdges): on rendered cards as
// the tracker reports them, on a card bent by a lens, on area-sampled edges
// at every fraction of a pixel, and the pictures and corners it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pose/lens_model.h"
#include "sources/lens_pictures.h"
#include "tracking/card_edges.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr float kDeg = static_cast<float>(CV_PI / 180.0);
// How far the stripes keep from the corners along each side, px.
constexpr double kClearancePx = 2.0;

// Distance (px) from p to the straight line through a and b.
double lineDistance(cv::Point2f p, cv::Point2f a, cv::Point2f b) {
    const cv::Point2d d = b - a, q = p - a;
    return std::fabs(d.x * q.y - d.y * q.x) / std::hypot(d.x, d.y);
}

// Distance (px) from p to the segment from a to b.
double segmentDistance(cv::Point2f p, cv::Point2f a, cv::Point2f b) {
    const cv::Point2d d = b - a, q = p - a;
    const double t = std::clamp(q.dot(d) / d.dot(d), 0.0, 1.0);
    return cv::norm(q - t * d);
}

// Distance (px) from p to the polyline through `line`.
double polylineDistance(cv::Point2f p, const std::vector<cv::Point2f>& line) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < line.size(); ++i) {
        best = std::min(best, segmentDistance(p, line[i - 1], line[i]));
    }
    return best;
}

// The points of each side sit at equal parts of it between the corners it
// was given, clear of them by the clearance: side k's m-th point projects
// onto the side at 2 + (m + 1) (length - 4) / 33 px from corner k.
void expectAtEqualPartsAlongSides(const CardEdges& edges, const cv::Point2f corners[4]) {
    // Float positions along sides up to a few hundred px.
    constexpr double kAlongTolerancePx = 1e-3;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a = corners[k], b = corners[(k + 1) % 4];
        const double length = cv::norm(b - a);
        const cv::Point2d u = (b - a) / length;
        const double step = (length - 2.0 * kClearancePx) / (kEdgePointsPerSide + 1);
        double previous = kClearancePx;
        for (int m = 0; m < kEdgePointsPerSide; ++m) {
            SCOPED_TRACE(::testing::Message() << "side " << k << " point " << m);
            const double along = (cv::Point2d(edges.points[k][m]) - a).dot(u);
            EXPECT_NEAR(along, kClearancePx + (m + 1) * step, kAlongTolerancePx);
            EXPECT_GT(along, previous);
            previous = along;
        }
        EXPECT_LT(previous, length - kClearancePx) << "side " << k;
    }
}

// The largest and the mean distance of the points of side k to `side(k, p)`.
template <typename Distance>
void pointErrors(const CardEdges& edges, Distance side, double& largest, double& mean) {
    largest = 0.0;
    mean = 0.0;
    for (int k = 0; k < 4; ++k) {
        for (const cv::Point2f& p : edges.points[k]) {
            const double e = side(k, p);
            largest = std::max(largest, e);
            mean += e / (4 * kEdgePointsPerSide);
        }
    }
}

TEST(CardEdges, RenderedCardsTrackedThroughAPinhole) {
    // Exact area-sampled edges, 8-bit grey, the stripes laid between the
    // corners the tracker found. Measured: largest 0.002 px frontal, 0.010 px
    // tilted, 0.012 px (means 0.005 px) on sides turned far from the rows and
    // columns; read along a single line instead of five, those were 0.055 px
    // (AreaSampledEdgesAtEveryFractionOfAPixel).
    constexpr double kLargestPx = 0.03;
    constexpr double kMeanPx = 0.01;
    struct Case {
        CardRole role;
        float x, y, distance, rollDeg, tiltDeg, tiltAxisDeg;
        const char* what;
    };
    const Case cases[] = {
        {CardRole::Table, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, "frontal"},
        {CardRole::Table, 0.03f, -0.02f, 0.45f, 10.0f, 40.0f, 0.0f, "tilted 40 deg"},
        {CardRole::Bumper1, -0.04f, 0.02f, 0.35f, 37.0f, 35.0f, 120.0f, "turned and tilted"},
        {CardRole::Bumper2, 0.02f, 0.03f, 0.9f, -25.0f, 20.0f, 45.0f, "small: sides of ~22 px"},
        {CardRole::Table, 0.0f, 0.01f, 0.22f, 200.0f, 25.0f, 300.0f, "large: sides of ~145 px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker);
        cv::Mat frame = testing::whiteFrame();
        cv::Point2f truth[4];
        ASSERT_TRUE(testing::renderCard(frame, c.role,
                                        viewPose(c.x, c.y, c.distance, c.rollDeg * kDeg,
                                                 c.tiltDeg * kDeg, c.tiltAxisDeg * kDeg),
                                        truth));
        tracker.processFrame(frame);
        ASSERT_EQ(tracker.trackedMarkers().size(), 1u);
        const TrackedMarker& marker = tracker.trackedMarkers().front();
        ASSERT_EQ(marker.code, gameCard(c.role).code);

        CardEdges edges;
        ASSERT_TRUE(measureCardEdges(tracker.greyFrame(), marker.corners, edges));
        expectAtEqualPartsAlongSides(edges, marker.corners);
        double largest = 0.0, mean = 0.0;
        pointErrors(
            edges,
            [&](int k, cv::Point2f p) { return lineDistance(p, truth[k], truth[(k + 1) % 4]); },
            largest, mean);
        EXPECT_LT(largest, kLargestPx) << "mean " << mean;
        EXPECT_LT(mean, kMeanPx) << "largest " << largest;
    }
}

TEST(CardEdges, PointsFollowTheSidesALensBends) {
    // Cards near the picture's corners through a barrel lens: their sides
    // bow up to 1.6 px off the straight lines between their corners. The
    // points follow the curves (measured: largest 0.15 px, means up to
    // 0.045 px). The picture is the canvas resampled bilinearly, point by
    // point, where the lens squeezes about 1.5 canvas pixels into a raw one:
    // the steepest fall alone does about as well here (0.15 px), so these
    // bounds hold the points to the curve, not the balancing to its best.
    constexpr double kLargestPx = 0.2;
    constexpr double kMeanPx = 0.07;
    // Points on the straight lines between the corners would miss the
    // curves by over four times the tolerance above.
    constexpr double kLeastMissPx = 4.0 * kLargestPx;
    const LensModel lens = LensModel::radial(640, 480, 400, -0.25, 0.08);
    const LensBending bending(lens, 400.0);
    const CameraModel& canvasCamera = bending.canvasCamera();
    struct Case {
        CardRole role;
        float x, y, distance, rollDeg, tiltDeg;
        const char* what;
    };
    const Case cases[] = {
        // The table card close up, square to the picture: the most bent.
        {CardRole::Table, 0.09f, 0.07f, 0.18f, 0.0f, 0.0f, "toward the last column and row"},
        // Turned and tilted, a little farther.
        {CardRole::Table, 0.13f, 0.08f, 0.22f, 20.0f, 15.0f, "turned, toward the same corner"},
        // Toward the opposite corner, tilted 25 deg.
        {CardRole::Table, -0.11f, -0.07f, 0.19f, -10.0f, 25.0f, "toward the first column and row"},
        // Toward a third corner, turned 30 deg.
        {CardRole::Table, 0.12f, -0.08f, 0.2f, 30.0f, 10.0f, "toward the last column, first row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat canvas = testing::whiteFrame(canvasCamera.widthPx, canvasCamera.heightPx);
        cv::Point2f canvasCorners[4];
        ASSERT_TRUE(testing::renderCard(
            canvas, c.role,
            viewPose(c.x, c.y, c.distance, c.rollDeg * kDeg, c.tiltDeg * kDeg, 0.0f), canvasCorners,
            MarkerAppearance(), canvasCamera));
        cv::Mat raw, grey;
        bending.bend(canvas, raw);
        cv::cvtColor(raw, grey, cv::COLOR_BGR2GRAY);
        cv::Point2f corners[4];
        for (int k = 0; k < 4; ++k) {
            corners[k] = bending.rawFromCanvas(canvasCorners[k]);
            ASSERT_TRUE(cv::Rect(5, 5, grey.cols - 10, grey.rows - 10).contains(corners[k]))
                << "corner " << k << " at " << corners[k] << " is not well inside the picture";
        }
        // Each side as the lens draws it: the straight canvas side, point by
        // point into the raw picture.
        constexpr int kSidePieces = 400;
        std::vector<cv::Point2f> bent[4];
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f a = canvasCorners[k], b = canvasCorners[(k + 1) % 4];
            for (int i = 0; i <= kSidePieces; ++i) {
                const float t = static_cast<float>(i) / kSidePieces;
                bent[k].push_back(bending.rawFromCanvas(a + (b - a) * t));
            }
        }

        CardEdges edges;
        ASSERT_TRUE(measureCardEdges(grey, corners, edges));
        expectAtEqualPartsAlongSides(edges, corners);
        double largest = 0.0, mean = 0.0;
        pointErrors(
            edges, [&](int k, cv::Point2f p) { return polylineDistance(p, bent[k]); }, largest,
            mean);
        EXPECT_LT(largest, kLargestPx) << "mean " << mean;
        EXPECT_LT(mean, kMeanPx) << "largest " << largest;
        double straightLargest = 0.0, straightMean = 0.0;
        pointErrors(
            edges,
            [&](int k, cv::Point2f p) { return lineDistance(p, corners[k], corners[(k + 1) % 4]); },
            straightLargest, straightMean);
        EXPECT_GT(straightLargest, kLeastMissPx) << "straight sides would pass as well";
    }
}

// A dark square of side `side` px centred at `centre`, turned by `angleDeg`,
// on light paper, each pixel the exact share of its square the ink covers.
// Its corners in the order the tracker reports a card's: the ink to the left
// of each side going round.
cv::Mat inkSquare(cv::Size size, cv::Point2f centre, float side, float angleDeg,
                  cv::Point2f corners[4]) {
    const std::array<cv::Point2f, 4> square = turnedRectangle(centre, side, side, angleDeg * kDeg);
    // turnedRectangle goes round the way the tracker does.
    std::copy(square.begin(), square.end(), corners);
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(230));
    fillConvexQuad(frame, corners, cv::Vec3b(25, 25, 25));
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

TEST(CardEdges, AreaSampledEdgesAtEveryFractionOfAPixel) {
    // A 96.4 px square moved by every tenth of a pixel at each angle. The
    // steepest fall alone is pulled toward whole pixels: with the balancing
    // left out (each stripe's fall handed back as the point) the rows up to
    // 10 deg fail, at largest 0.069, 0.072 and 0.054 px, means up to 0.069,
    // 0.046 and 0.036 px. Balanced, sides along the pixel grid come within
    // the rounding of the grey to whole levels. Far from the grid a bilinear
    // reading along one line is off by a share of the fall that changes with
    // where the line crosses the pixels: read along a single line the 30 and
    // 45 deg rows fail, at 0.057 and 0.064 px (where the steepest fall alone
    // leaves 0.012 px); the mean of five lines along the edge stays within
    // 0.011 px.
    struct Case {
        float angleDeg;
        double largestPx, meanPx;  // bounds, over the measured error
    };
    const Case cases[] = {
        {0.0f, 0.01, 0.005},    // along the rows and columns: measured 0.0024, 0.0024
        {2.0f, 0.01, 0.005},    // the fraction creeps along each side: 0.0033, 0.0011
        {10.0f, 0.015, 0.008},  // measured 0.0088, 0.0045
        {30.0f, 0.02, 0.01},    // measured 0.011, 0.0047
        {45.0f, 0.02, 0.01},    // the farthest from the grid: 0.010, 0.0045
    };
    const float offsets[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (const Case& c : cases) {
        for (float offset : offsets) {
            SCOPED_TRACE(::testing::Message()
                         << "angle " << c.angleDeg << " deg, offset " << offset << " px");
            cv::Point2f corners[4];
            const cv::Mat grey = inkSquare(cv::Size(200, 200), {100.0f + offset, 99.0f + offset},
                                           96.4f, c.angleDeg, corners);
            CardEdges edges;
            ASSERT_TRUE(measureCardEdges(grey, corners, edges));
            expectAtEqualPartsAlongSides(edges, corners);
            double largest = 0.0, mean = 0.0;
            pointErrors(
                edges,
                [&](int k, cv::Point2f p) {
                    return lineDistance(p, corners[k], corners[(k + 1) % 4]);
                },
                largest, mean);
            EXPECT_LT(largest, c.largestPx) << "mean " << mean;
            EXPECT_LT(mean, c.meanPx) << "largest " << largest;
        }
    }
}

// An ink trapezoid whose side 1 is `shortSidePx` long, its other sides
// 100 px or more; with `sliver`, a 1 px band of ink 1.5 px beyond side 1.
cv::Mat inkTrapezoid(float shortSidePx, bool sliver, cv::Point2f corners[4]) {
    const float h = 0.5f * shortSidePx;
    const cv::Point2f quad[4] = {
        {50.0f, 50.0f}, {150.0f, 100.0f - h}, {150.0f, 100.0f + h}, {50.0f, 150.0f}};
    std::copy(quad, quad + 4, corners);
    cv::Mat frame(200, 200, CV_8UC3, cv::Scalar::all(230));
    fillConvexQuad(frame, quad, cv::Vec3b(25, 25, 25));
    if (sliver) {
        const cv::Point2f band[4] = {
            {151.5f, 96.0f}, {152.5f, 96.0f}, {152.5f, 104.0f}, {151.5f, 104.0f}};
        fillConvexQuad(frame, band, cv::Vec3b(25, 25, 25));
    }
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

TEST(CardEdges, RefusesWhatItCannotMeasure) {
    // Each spoiled case next to its twin that is measured, where one is
    // near enough to tell the limit.
    cv::Point2f square[4];
    const cv::Mat grey =
        inkSquare(cv::Size(200, 200), cv::Point2f(100.3f, 99.6f), 80.0f, 7.0f, square);
    const cv::Mat empty;
    // A colour picture whose bytes, read as grey, hold the square where the
    // corners are: only its type tells it is not a grey picture.
    cv::Mat colour(grey.rows, grey.cols, CV_8UC3, cv::Scalar::all(230));
    for (int r = 0; r < grey.rows; ++r) {
        std::copy(grey.ptr<uchar>(r), grey.ptr<uchar>(r) + grey.cols, colour.ptr<uchar>(r));
    }
    const cv::Mat flat(200, 200, CV_8UC1, cv::Scalar(128));
    // Squares of a smaller step between paper and ink: the stripes find
    // either, the balancing needs 40 grey levels.
    const cv::Mat step20 = grey * (20.0 / 205.0) + 100.0;
    const cv::Mat step45 = grey * (45.0 / 205.0) + 100.0;
    // An even fall of 40 grey levels a pixel into a 20 px square: every
    // stripe's responses tie, no steepest point to start from; the grey
    // across each side falls by far more than the balancing needs.
    cv::Mat ramp(100, 100, CV_8UC1);
    for (int r = 0; r < ramp.rows; ++r) {
        for (int c = 0; c < ramp.cols; ++c) {
            const int inward = std::min(std::min(c - 40, 60 - c), std::min(r - 40, 60 - r));
            ramp.at<uchar>(r, c) = cv::saturate_cast<uchar>(128 - 40 * inward);
        }
    }
    const cv::Point2f rampCorners[4] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    // The square 4 px out of the picture's left side; a square side 1 px
    // from that edge, too near to read the paper beyond it, and 3 px from it.
    cv::Point2f outside[4], at1[4], at3[4];
    const cv::Mat leftCut = inkSquare(grey.size(), cv::Point2f(36.0f, 99.6f), 80.0f, 7.0f, outside);
    const cv::Mat leftAt1 = inkSquare(grey.size(), cv::Point2f(41.0f, 99.6f), 80.0f, 0.0f, at1);
    const cv::Mat leftAt3 = inkSquare(grey.size(), cv::Point2f(43.0f, 99.6f), 80.0f, 0.0f, at3);
    // Short sides: the stripes of a side under twice the clearance would run
    // backwards, out of the card, where the sliver gives them a fall.
    cv::Point2f short3[4], short5[4];
    const cv::Mat trapezoid3 = inkTrapezoid(3.0f, true, short3);
    const cv::Mat trapezoid5 = inkTrapezoid(5.0f, false, short5);
    cv::Point2f nanCorner[4] = {square[0], square[1], square[2], square[3]};
    nanCorner[2].x = std::numeric_limits<float>::quiet_NaN();
    const cv::Point2f twoInOne[4] = {square[0], square[1], square[1], square[3]};

    struct Case {
        const cv::Mat* grey;
        const cv::Point2f* corners;
        bool measured;
        const char* what;
    };
    const Case cases[] = {
        {&grey, square, true, "the square, turned 7 deg"},
        {&empty, square, false, "no picture"},
        {&colour, square, false, "a colour picture"},
        {&flat, square, false, "flat grey: no edge at all"},
        {&step20, square, false, "a step of 20 grey levels"},
        {&step45, square, true, "a step of 45 grey levels"},
        {&ramp, rampCorners, false, "an even ramp: no steepest fall"},
        {&leftCut, outside, false, "partly outside the picture"},
        {&leftAt1, at1, false, "a side 1 px from the picture's edge"},
        {&leftAt3, at3, true, "a side 3 px from the picture's edge"},
        {&trapezoid3, short3, false, "a side of 3 px, a sliver of ink beyond it"},
        {&trapezoid5, short5, true, "a side of 5 px"},
        {&grey, twoInOne, false, "two corners in one place"},
        {&grey, nanCorner, false, "a corner not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardEdges edges;
        EXPECT_EQ(measureCardEdges(*c.grey, c.corners, edges), c.measured);
    }
}

}  // namespace
}  // namespace quorvex
