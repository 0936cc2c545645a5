// Stripe length, steepest-fall search, line intersection and the refined
// corners of rendered squares.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

TEST(StripeLength, FromPerimeter) {
    struct Case {
        double perimeter;
        int n;
    };
    const Case cases[] = {
        {60, 5},     // 4, made odd
        {150, 11},   // 10, made odd
        {165, 11},   // 11
        {180, 13},   // 12, made odd
        {0, 5},      // at least 5
        {104.9, 7},  // 6.99 truncated to 6, made odd
        {1200, 81},  // 80, made odd
        {1e12, 0},   // larger than any frame can hold
        {NAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripeLength(c.perimeter, 2000), c.n) << "perimeter " << c.perimeter;
    }
}

TEST(StripePeak, PositionOfTheSteepestFall) {
    struct Case {
        std::vector<int> r;
        bool found;
        float position;
        int peak;
        const char* what;
    };
    const Case cases[] = {
        {{-100, -300, -200}, true, 1.0f + 50.0f / 300.0f, -300, "parabola vertex"},
        {{0, -200, -400, -200, 0}, true, 2.0f, -400, "symmetric peak"},
        {{0, -300, -300, 0, 0}, true, 1.5f, -300, "tie: the smaller index"},
        {{-500, -500, -100, 0, 0}, true, 0.5f, -500, "tie of 0 and 1: index 1 wins"},
        {{-800, -300, -100, 0, 0}, true, 0.0f, -800, "edge at the first response"},
        {{0, 0, -100, -300, -900}, true, 4.0f, -900, "edge at the last response"},
        {{-300, -300, -300, 0, 0}, false, 0.0f, -300, "flat minimum"},
        {{0, 0, 0, 0, 0}, false, 0.0f, 0, "no edge at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The responses sit between guard values that would move the result
        // if the search read past either end.
        std::vector<int> padded = {-100000};
        padded.insert(padded.end(), c.r.begin(), c.r.end());
        padded.push_back(-100000);
        float position = -1.0f;
        int peak = 0;
        bool found = stripePeak(padded.data() + 1, static_cast<int>(c.r.size()), position, peak);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(peak, c.peak);
        if (c.found) {
            EXPECT_NEAR(position, c.position, 1e-5);
        }
    }
}

TEST(IntersectLines, MeetingPointsAndParallelLines) {
    struct Case {
        cv::Vec4f a, b;
        bool meets;
        cv::Point2f at;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{1, 0, 5, 7}, {0, 1, 3, -2}, true, {3, 7}}, {{s, s, 0, 0}, {s, -s, 10, 0}, true, {5, 5}},
        {{1, 0, 0, 0}, {1, 0, 0, 5}, false, {}},   // parallel
        {{1, 0, 0, 0}, {-1, 0, 3, 0}, false, {}},  // the same line
        {{0, 0, 0, 0}, {0, 1, 0, 0}, false, {}},   // no direction
    };
    for (const Case& c : cases) {
        cv::Point2f at(-1, -1);
        EXPECT_EQ(intersectLines(c.a, c.b, at), c.meets) << c.a << " " << c.b;
        if (c.meets) {
            EXPECT_NEAR(at.x, c.at.x, 1e-4);
            EXPECT_NEAR(at.y, c.at.y, 1e-4);
        }
    }
}

// The corner stage on a grey image set by the test.
class RefineFixture : public ::testing::Test {
  protected:
    void setGrey(const cv::Mat& bgr) { cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY); }

    // The polygon a hole contour would give for a quad whose model corners
    // 0..3 are `truth`: the vertices run clockwise with rows drawn downward,
    // vertex k + 1 next to corner k.
    static std::vector<cv::Point> holePolygon(const cv::Point2f truth[4]) {
        std::vector<cv::Point> poly;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f& p = truth[(k + 3) % 4];
            poly.emplace_back(cvRound(p.x), cvRound(p.y));
        }
        return poly;
    }

    // The corner stage for the polygon `poly` as the candidate search gives it.
    bool refineQuad(const std::vector<cv::Point>& poly, cv::Point2f corners[4]) {
        if (poly.size() != 4) {
            return false;
        }
        const cv::Point2f vertices[4] = {poly[0], poly[1], poly[2], poly[3]};
        return refineCorners(grey, vertices, cv::arcLength(poly, true), params, buffers, corners);
    }

    cv::Mat grey;
    TrackerParams params;
    StripeBuffers buffers;
};

TEST_F(RefineFixture, RenderedSharpMarkerCornersWithinATenthOfAPixel) {
    struct Case {
        float x, y, distance, roll, tilt, tiltAxis;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f},
        {0.02f, -0.01f, 0.35f, 0.3f, 0.0f, 0.0f},
        {-0.05f, 0.03f, 0.5f, 1.1f, 0.6f, 0.4f},
        {0.04f, 0.05f, 0.3f, -0.7f, 0.8f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pose " << c.x << " " << c.y << " " << c.distance
                                          << " roll " << c.roll << " tilt " << c.tilt);
        cv::Mat frame = testing::whiteFrame();
        cv::Point2f truth[4];
        MarkerPose pose = viewPose(c.x, c.y, c.distance, c.roll, c.tilt, c.tiltAxis);
        ASSERT_TRUE(testing::renderCard(frame, CardRole::Table, pose, truth));
        setGrey(frame);
        cv::Point2f corners[4];
        ASSERT_TRUE(refineQuad(holePolygon(truth), corners));
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(cv::norm(corners[k] - truth[k]), 0.1)
                << "corner " << k << " at " << corners[k] << " truth " << truth[k];
        }
    }
}

TEST_F(RefineFixture, RefiningAgainFromCoarseVerticesFindsTheCorners) {
    // A 5 cm card at 50 cm, tilted, and a polygon whose vertices are pulled
    // `cut` pixels towards its centre, as a coarse polygon cuts a clipped
    // outline's corners: the stripes laid along its sides partly miss the
    // card's edges, and the first corners are off. Refined again from those
    // corners, the stripes cross the edges where they are, and the order of
    // the corners holds.
    const float cuts[] = {2.0f, 3.0f};
    cv::Mat frame = testing::whiteFrame();
    cv::Point2f truth[4];
    ASSERT_TRUE(testing::renderCard(frame, CardRole::Bumper1,
                                    viewPose(0.01f, 0.0f, 0.5f, 0.5f, 0.9f, 0.3f), truth));
    setGrey(frame);
    const cv::Point2f centre = (truth[0] + truth[1] + truth[2] + truth[3]) * 0.25f;
    for (float cut : cuts) {
        std::vector<cv::Point> poly;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f p = truth[(k + 3) % 4];
            const cv::Point2f inward =
                (centre - p) * (cut / static_cast<float>(cv::norm(centre - p)));
            poly.emplace_back(cvRound(p.x + inward.x), cvRound(p.y + inward.y));
        }
        cv::Point2f first[4], again[4];
        ASSERT_TRUE(refineQuad(poly, first)) << "cut " << cut;
        double firstError = 0.0;
        for (int k = 0; k < 4; ++k) {
            firstError = std::max(firstError, cv::norm(first[k] - truth[k]));
        }
        EXPECT_GT(firstError, 0.3) << "cut " << cut << ": the coarse start no longer matters";
        ASSERT_TRUE(refineAgain(grey, first, params, buffers, again)) << "cut " << cut;
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(cv::norm(again[k] - truth[k]), 0.1)
                << "cut " << cut << ", corner " << k << " at " << again[k] << " truth " << truth[k];
        }
    }
}

TEST_F(RefineFixture, EdgeContrastDecides) {
    // A square of `ink` on `paper`; the steepest fall of a sharp edge is about
    // 4 x (paper - ink) and must reach 80 on average: a step of 20 grey levels.
    struct Case {
        int ink, paper;
        bool accepted;
    };
    const Case cases[] = {
        {0, 255, true},     // printed card in good light
        {15, 60, true},     // the same card in a dim room
        {200, 255, true},   // overexposed
        {110, 150, true},   // a step of 40
        {120, 142, true},   // a step of 22
        {130, 147, false},  // a step of 17
        {128, 140, false},  // a step of 12: a faint shade on the paper
    };
    for (const Case& c : cases) {
        cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(c.paper));
        const cv::Point2f truth[4] = {
            {100.3f, 160.2f}, {100.3f, 60.4f}, {210.6f, 60.4f}, {210.6f, 160.2f}};
        fillConvexQuad(frame, truth, cv::Vec3b(c.ink, c.ink, c.ink));
        setGrey(frame);
        cv::Point2f corners[4];
        EXPECT_EQ(refineQuad(holePolygon(truth), corners), c.accepted)
            << "ink " << c.ink << " paper " << c.paper;
    }
}

TEST_F(RefineFixture, ReversedVertexOrderSeesRisingEdgesAndIsRejected) {
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(255));
    const cv::Point2f truth[4] = {
        {100.3f, 160.2f}, {100.3f, 60.4f}, {210.6f, 60.4f}, {210.6f, 160.2f}};
    fillConvexQuad(frame, truth, cv::Vec3b(0, 0, 0));
    setGrey(frame);
    std::vector<cv::Point> poly = holePolygon(truth);
    cv::Point2f corners[4];
    ASSERT_TRUE(refineQuad(poly, corners));
    std::reverse(poly.begin(), poly.end());
    EXPECT_FALSE(refineQuad(poly, corners));
}

TEST_F(RefineFixture, EvenRampGivesAFlatMinimumAndIsRejected) {
    // Grey falls by 40 per pixel across every side of the 20-pixel square
    // (perimeter 80: stripes of 5 samples), so every response of a stripe is
    // the same strong fall: -320, well past the contrast limit, but with no
    // single steepest point.
    cv::Mat grey(100, 100, CV_8UC1);
    const int x0 = 40, x1 = 60, y0 = 40, y1 = 60;
    for (int r = 0; r < grey.rows; ++r) {
        for (int c = 0; c < grey.cols; ++c) {
            int inward = std::min(std::min(c - x0, x1 - c), std::min(r - y0, y1 - r));
            grey.at<uchar>(r, c) = cv::saturate_cast<uchar>(128 - 40 * inward);
        }
    }
    this->grey = grey;
    const std::vector<cv::Point> poly = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    cv::Point2f corners[4];
    EXPECT_FALSE(refineQuad(poly, corners));
}

TEST_F(RefineFixture, UnusablePolygonsAreRejected) {
    cv::Mat frame = testing::whiteFrame(320, 240);
    setGrey(frame);
    cv::Point2f corners[4];
    const std::vector<std::vector<cv::Point>> polygons = {
        {},                                        // no vertices
        {{10, 10}, {50, 10}, {50, 50}},            // three
        {{10, 10}, {10, 10}, {50, 50}, {10, 50}},  // two in one place
        {{10, 10}, {50, 10}, {50, 50}, {10, 50}},  // nothing to see on white
    };
    for (const auto& poly : polygons) {
        EXPECT_FALSE(refineQuad(poly, corners)) << cv::Mat(poly);
    }
    grey.release();
    EXPECT_FALSE(refineQuad(polygons.back(), corners)) << "no grey image";
}

}  // namespace
}  // namespace quorvex
