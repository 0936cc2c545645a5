#include "pose/pose_homography.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "pose_test_util.h"

namespace quorvex {
namespace {

enum class Kind {
    kView,        // a proper transform: the image of a square, or a fair quadrilateral
    kDegenerate,  // solvable, but only by a rank-deficient transform
    kSingular,    // the system has no unique solution
    kRandom,      // random points: possibly ill-conditioned, compared with OpenCV only
};

struct PairCase {
    std::string name;
    cv::Point2f from[4];
    cv::Point2f to[4];
    Kind kind;
};

std::string describe(const PairCase& c) {
    std::string s = c.name + ":";
    for (int i = 0; i < 4; ++i) {
        s += " (" + std::to_string(c.from[i].x) + ", " + std::to_string(c.from[i].y) + ")->(" +
             std::to_string(c.to[i].x) + ", " + std::to_string(c.to[i].y) + ")";
    }
    return s;
}

// The marker model square of an edge length, in the corner order of the pose code.
void modelSquare(float edge, cv::Point2f out[4]) {
    const float h = edge * 0.5f;
    out[0] = {-h, h};
    out[1] = {-h, -h};
    out[2] = {h, -h};
    out[3] = {h, h};
}

PairCase squareOnto(const std::string& name, float edge, const cv::Point2f (&corners)[4],
                    Kind kind = Kind::kView) {
    PairCase c{name, {}, {}, kind};
    modelSquare(edge, c.from);
    std::copy(corners, corners + 4, c.to);
    return c;
}

std::vector<PairCase> cornerSets() {
    std::vector<PairCase> cases = {
        squareOnto("facing squarely", 0.08f, {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}}),
        squareOnto("half turned", 0.08f, {{32, -32}, {32, 32}, {-32, 32}, {-32, -32}}),
        squareOnto("seen from behind", 0.08f, {{-32, -32}, {-32, 32}, {32, 32}, {32, -32}}),
        squareOnto("sheared", 0.08f, {{-28.8f, 32}, {-35.2f, -32}, {28.8f, -32}, {35.2f, 32}}),
        squareOnto("strong perspective", 0.05f, {{-300, 220}, {-20, -10}, {15, -12}, {310, 230}}),
        squareOnto("far off centre, large", 0.12f,
                   {{9000, -7000}, {9100, -7400}, {9600, -7350}, {9450, -6900}}),
        squareOnto("sub-pixel square", 0.08f,
                   {{0.1f, 0.3f}, {0.1f, -0.2f}, {0.6f, -0.2f}, {0.6f, 0.3f}}),
        {"unit square onto a quadrilateral",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{10, 20}, {250, 35}, {230, 190}, {5, 170}},
         Kind::kView},
        squareOnto("one corner repeated", 0.08f, {{-32, 32}, {-32, -32}, {-32, -32}, {32, 32}},
                   Kind::kDegenerate),
        squareOnto("three on a line", 0.08f, {{-32, 32}, {-32, -32}, {-32, 0}, {32, 32}},
                   Kind::kDegenerate),
        squareOnto("all four at one point", 0.08f, {{10, -5}, {10, -5}, {10, -5}, {10, -5}},
                   Kind::kSingular),
        squareOnto("all four on a line", 0.08f, {{-30, 0}, {-10, 0}, {10, 0}, {30, 0}},
                   Kind::kSingular),
    };
    const cv::Point2f tilted[4] = {
        {-16.667f, 20.534f}, {-15.385f, -34.339f}, {46.154f, -34.339f}, {50.0f, 20.534f}};
    cases.push_back(squareOnto("turned 30 degrees about x", 0.08f, tilted));

    // Exact corners of random marker poses, as the tracker hands them over.
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> edgeDist(0.03, 0.12);
    for (int k = 0; k < 300; ++k) {
        const test::RandomPose pose = test::randomPose(rng, 70.0, (k % 4) == 3);
        const double edge = edgeDist(rng);
        PairCase c{"random pose " + std::to_string(k), {}, {}, Kind::kView};
        modelSquare(static_cast<float>(edge), c.from);
        test::projectSquare(pose.q, pose.t, edge, 400.0, c.to);
        cases.push_back(c);
    }
    // Random point pairs with no marker behind them, near-degenerate ones included.
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    for (int k = 0; k < 300; ++k) {
        PairCase c{"random quadrilaterals " + std::to_string(k), {}, {}, Kind::kRandom};
        for (int i = 0; i < 4; ++i) {
            c.from[i] = {coordinate(rng), coordinate(rng)};
            c.to[i] = {coordinate(rng), coordinate(rng)};
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(HomographyFromFourPoints, MatchesOpenCvPerspectiveTransform) {
    for (const PairCase& c : cornerSets()) {
        SCOPED_TRACE(describe(c));
        const cv::Matx33d expected(cv::getPerspectiveTransform(c.from, c.to));
        const cv::Matx33d actual = homographyFromFourPoints(c.from, c.to);
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR(actual.val[k], expected.val[k], 1e-12 * (1.0 + std::fabs(expected.val[k])))
                << "entry " << k / 3 << "," << k % 3;
        }
    }
}

// Apart from agreeing with OpenCV, H is right on its own: each point of a
// proper view maps onto its pair, and a singular system gives zeros with
// H(2,2) = 1 (which the pose code turns into a non-finite, flagged pose).
TEST(HomographyFromFourPoints, MapsEachPointOntoItsPair) {
    for (const PairCase& c : cornerSets()) {
        SCOPED_TRACE(describe(c));
        const cv::Matx33d h = homographyFromFourPoints(c.from, c.to);
        if (c.kind == Kind::kSingular) {
            EXPECT_EQ(h, cv::Matx33d(0, 0, 0, 0, 0, 0, 0, 0, 1));
        }
        if (c.kind != Kind::kView) {
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            const cv::Vec3d p = h * cv::Vec3d(c.from[i].x, c.from[i].y, 1.0);
            const double scale = 1.0 + std::fabs(c.to[i].x) + std::fabs(c.to[i].y);
            EXPECT_NEAR(p[0] / p[2], c.to[i].x, 1e-6 * scale) << "point " << i;
            EXPECT_NEAR(p[1] / p[2], c.to[i].y, 1e-6 * scale) << "point " << i;
        }
    }
}

}  // namespace
}  // namespace quorvex
