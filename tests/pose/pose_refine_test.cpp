/*
 * Checks the reprojection error, its analytic derivatives and the pose refinement built on them,
 * using a pinhole camera that looks along negative z. Corners come from known poses projected in
 * double precision by the shared test helpers, so the right answer is known before refinement
 * starts. The error function is pinned first by hand-worked residuals, because the refinement
 * tests then use it to score poses before and after a call. The refinement tests cover
 * convergence, exact starts, starts that must come back bit for bit, refused point counts and
 * noisy corners.
 */
#include "pose/pose_refine.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "pose/pose_estimate.h"
#include "pose_test_util.h"

namespace quorvex {
namespace {

// Focal length in pixels. A half edge of 0.04 at distance 0.5 lands 0.04 * 400 / 0.5 = 32 pixels
// from the centre, which is where the 32s in the corner tables come from.
constexpr float kF = 400.0f;

// Model square of edge 0.08.
const Vector3 kModel[4] = {
    {-0.04f, 0.04f, 0.0f}, {-0.04f, -0.04f, 0.0f}, {0.04f, -0.04f, 0.0f}, {0.04f, 0.04f, 0.0f}};

// A 30 degree turn about x: sin 15° = 0.258819 and cos 15° = 0.965926. This pair of constants must
// describe the same pose as the literals in tiltedCorners, or the convergence test would compare
// against the wrong truth.
const Quaternion kTiltedRotation{0.258819f, 0.0f, 0.0f, 0.965926f};
const Vector3 kTiltedTranslation{0.02f, -0.01f, -0.5f};

void tiltedCorners(cv::Point2f corners[4]) {
    const double t[3] = {0.02, -0.01, -0.5};
    test::projectSquare(test::axisAngle(1, 0, 0, 30), t, 0.08, kF, corners);
}

// Drops the residuals and returns the summed error. The model parameter is there for squares other
// than kModel; a caller must pass the same model it gave to refinePose for the score to mean
// anything.
float errorAt(const cv::Point2f corners[4], const Quaternion& q, const Vector3& t,
              const Vector3 model[4] = kModel) {
    float residuals[8];
    return reprojectionError(residuals, model, corners, 4, q, t, kF);
}

TEST(ReprojectionError, ResidualsAreObservedMinusPredicted) {
    // Facing squarely at 0.5: predicted corners (-32, 32), (-32, -32), (32, -32), (32, 32).
    const cv::Point2f observed[4] = {{-31, 32}, {-32, -30}, {32, -32}, {35, 28}};
    float residuals[8];
    const float sum =
        reprojectionError(residuals, kModel, observed, 4, Quaternion{}, Vector3{0, 0, -0.5f}, kF);
    // Two entries per point, u then v. The last corner is seen at (35, 28) against a predicted
    // (32, 32), hence 3 and -4; swapping the subtraction would flip every sign here but leave the
    // sum unchanged.
    const float expected[8] = {1, 0, 0, 2, 0, 0, 3, -4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(residuals[i], expected[i], 1e-4f) << "residual " << i;
    }
    // The return value is the plain sum of squares, 30 here, with no root and no division by the
    // point count.
    EXPECT_NEAR(sum, 1 + 4 + 9 + 16, 1e-3f);
}

TEST(ReprojectionError, CountsOnlyTheGivenPoints) {
    const cv::Point2f observed[4] = {{-31, 32}, {-32, -30}, {32, -32}, {35, 28}};
    struct Case {
        int n;
        float sum;
    };
    // Sums build up point by point: the first adds 1, the second 4, and the third fits exactly, so
    // n = 3 still gives 5. A negative count behaves like zero.
    const Case cases[] = {{-1, 0.0f}, {0, 0.0f}, {1, 1.0f}, {2, 5.0f}, {3, 5.0f}};
    for (const Case& c : cases) {
        float residuals[8];
        // 99 is a marker no residual here can equal, so any entry still holding it was not
        // written.
        std::fill(std::begin(residuals), std::end(residuals), 99.0f);
        const float sum = reprojectionError(residuals, kModel, observed, c.n, Quaternion{},
                                            Vector3{0, 0, -0.5f}, kF);
        EXPECT_NEAR(sum, c.sum, 1e-3f) << "n = " << c.n;
        // The first untouched index is 2n. The max keeps n = -1 from starting the check at index
        // -2.
        for (int i = std::max(0, 2 * c.n); i < 8; ++i) {
            EXPECT_EQ(residuals[i], 99.0f) << "n = " << c.n << ", residual " << i << " written";
        }
    }
}

// Projection of q P q* + t in double, the function projectionJacobian differentiates.
void sandwichProjection(const double p[7], const Vector3& point, double out[2]) {
    // Parameter order is x, y, z, w of the quaternion, then the translation. The Jacobian columns
    // follow the same order.
    const test::QuaternionD q{p[0], p[1], p[2], p[3]};
    const test::QuaternionD v{point.x, point.y, point.z, 0.0};
    const test::QuaternionD conj{-q.x, -q.y, -q.z, q.w};
    // The quaternion is deliberately not normalised: its four components are varied independently,
    // so the change in length must show up in the derivative.
    const test::QuaternionD r = test::multiply(test::multiply(q, v), conj);
    const double x = r.x + p[4];
    const double y = r.y + p[5];
    const double z = r.z + p[6];
    out[0] = -kF * x / z;
    out[1] = -kF * y / z;
}

TEST(ProjectionJacobian, MatchesCentralDifferences) {
    std::mt19937 rng(17);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> coordinate(-0.06, 0.06);
    for (int k = 0; k < 300; ++k) {
        // Quaternions of length 0.8..1.2: the sandwich scales by the square.
        double p[7];
        double length = 0.0;
        for (int i = 0; i < 4; ++i) {
            p[i] = normal(rng);
            length += p[i] * p[i];
        }
        // Cycles the length through 0.8, 0.9, 1.0, 1.1 and 1.2, so a derivative that is right only
        // for unit quaternions fails.
        const double scale = (0.8 + 0.4 * (k % 5) / 4.0) / std::sqrt(length);
        for (int i = 0; i < 4; ++i) {
            p[i] *= scale;
        }
        p[4] = coordinate(rng);
        p[5] = coordinate(rng);
        // Depth runs from -0.3 to -0.6. The point is at most about 0.104 long, and the sandwich
        // stretches it by at most 1.44, to 0.15, so z stays clearly negative and the division is
        // well behaved.
        p[6] = -0.3 - 0.5 * std::fabs(coordinate(rng)) * 10.0;
        const Vector3 point{static_cast<float>(coordinate(rng)),
                            static_cast<float>(coordinate(rng)),
                            k % 2 ? 0.0f : static_cast<float>(coordinate(rng))};

        float params[7];
        for (int i = 0; i < 7; ++i) {
            params[i] = static_cast<float>(p[i]);
            // Copies the rounded float back, so the numeric and analytic derivatives are taken at
            // the same point.
            p[i] = params[i];
        }
        float rows[14];
        projectionJacobian(rows, params, point, kF);

        for (int j = 0; j < 7; ++j) {
            // This small a step works because the differences are in double; in float the rounding
            // would swamp them.
            const double step = 1e-6;
            double plus[7];
            double minus[7];
            std::copy(p, p + 7, plus);
            std::copy(p, p + 7, minus);
            plus[j] += step;
            minus[j] -= step;
            double up[2];
            double down[2];
            sandwichProjection(plus, point, up);
            sandwichProjection(minus, point, down);
            for (int row = 0; row < 2; ++row) {
                const double numeric = (up[row] - down[row]) / (2.0 * step);
                // The u row fills entries 0 to 6 and the v row 7 to 13.
                const double analytic = rows[row * 7 + j];
                // The tolerance is relative for derivatives above 1 and absolute below, so entries
                // near zero do not demand impossible precision.
                EXPECT_NEAR(analytic, numeric, 1e-3 * std::max(1.0, std::fabs(numeric)))
                    << "sample " << k << (row == 0 ? ", u" : ", v") << " row, column " << j;
            }
        }
    }
}

TEST(RefinePose, TurnsAStartOffInXIntoTheTruePose) {
    cv::Point2f corners[4];
    tiltedCorners(corners);
    Quaternion q = kTiltedRotation;
    Vector3 t{kTiltedTranslation.x + 0.005f, kTiltedTranslation.y, kTiltedTranslation.z};
    // The tilt puts two corners at depth 0.48 and two at 0.52. A shift of 0.005 moves them 4.17
    // and 3.85 pixels, and 2 * 17.36 + 2 * 14.79 gives 64.3.
    EXPECT_NEAR(errorAt(corners, q, t), 64.3f, 0.1f);

    refinePose(q, t, 4, corners, kModel, kF);
    EXPECT_LT(errorAt(corners, q, t), 0.001f) << q << " " << t;
    EXPECT_TRUE(test::closeTo(t, kTiltedTranslation, 2e-6f));
    EXPECT_TRUE(test::closeTo(q, kTiltedRotation, 2e-6f));
}

TEST(RefinePose, ExactStartStaysPut) {
    struct Case {
        const char* name;
        test::QuaternionD q;
        double t[3];
    };
    const Case cases[] = {
        {"facing", test::axisAngle(0, 0, 1, 0), {0, 0, -0.5}},
        {"tilted", test::axisAngle(1, 0, 0, 30), {0.02, -0.01, -0.5}},
        {"turned and tilted",
         test::multiply(test::axisAngle(1, 1, 0, 50), test::axisAngle(0, 0, 1, 70)),
         {-0.1, 0.05, -0.7}},
        {"seen from behind", test::axisAngle(0, 1, 0, 160), {0.05, 0.02, -0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Point2f corners[4];
        test::projectSquare(c.q, c.t, 0.08, kF, corners);
        const Quaternion start = test::toFloat(c.q);
        Quaternion q = start;
        Vector3 t{float(c.t[0]), float(c.t[1]), float(c.t[2])};
        refinePose(q, t, 4, corners, kModel, kF);
        // The corners are rounded to float, so the starting error may be tiny rather than zero and
        // a small step may still be accepted. That is why this test compares within tolerances.
        EXPECT_LT(errorAt(corners, q, t), 1e-6f);
        EXPECT_NEAR(t.x, c.t[0], 2e-6);
        EXPECT_NEAR(t.y, c.t[1], 2e-6);
        EXPECT_NEAR(t.z, c.t[2], 2e-6);
        EXPECT_TRUE(test::closeTo(q, start, 2e-6f));
    }
}

// Starts that no step can improve come back exactly as they went in, even a
// quaternion that is not of unit length.
TEST(RefinePose, StartIsKeptWhenEveryStepIsRejected) {
    // Edge 0.125 and these poses give exactly representable corners, so the
    // start error is exactly zero and no step can be strictly better.
    const Vector3 model[4] = {{-0.0625f, 0.0625f, 0},
                              {-0.0625f, -0.0625f, 0},
                              {0.0625f, -0.0625f, 0},
                              {0.0625f, 0.0625f, 0}};
    // 0.0625 * 400 / 0.5 = 50. The long quaternion agrees: 7 * 0.0625 * 400 / 3.5 = 50.
    const cv::Point2f corners[4] = {{-50, 50}, {-50, -50}, {50, -50}, {50, 50}};
    struct Case {
        const char* name;
        Quaternion q;
        Vector3 t;
    };
    const Case cases[] = {
        {"exact fit, unit quaternion", {0, 0, 0, 1}, {0, 0, -0.5f}},
        // rotateVector with w = 2 scales the square by 7: exact fit at 3.5.
        {"exact fit, quaternion of length 2", {0, 0, 0, 2}, {0, 0, -3.5f}},
        // In the camera's plane every projection divides by zero; the error
        // and every trial are infinite or NaN.
        {"marker in the camera plane", {0, 0, 0, 1}, {0.01f, 0.02f, 0.0f}},
        {"marker in the camera plane, long quaternion", {0, 0, 0.3f, 1.1f}, {0, 0, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = c.q;
        Vector3 t = c.t;
        refinePose(q, t, 4, corners, model, kF);
        // Exact equality is intended: normalising the quaternion before returning would already
        // break the two cases whose length is not 1.
        EXPECT_EQ(q.x, c.q.x);
        EXPECT_EQ(q.y, c.q.y);
        EXPECT_EQ(q.z, c.q.z);
        EXPECT_EQ(q.w, c.q.w);
        EXPECT_EQ(t.x, c.t.x);
        EXPECT_EQ(t.y, c.t.y);
        EXPECT_EQ(t.z, c.t.z);
    }
}

TEST(RefinePose, LeavesThePoseAloneForPointCountsItCannotTake) {
    const Vector3 model[5] = {kModel[0], kModel[1], kModel[2], kModel[3], {0, 0, 0}};
    const cv::Point2f corners[5] = {{-30, 32}, {-32, -32}, {32, -32}, {32, 32}, {0, 0}};
    for (int n : {-3, 0, kMaxRefinePoints + 1}) {
        // This start does not fit the corners, so an accepted step would change it; unchanged
        // values show that the count was refused.
        Quaternion q{0.1f, 0.0f, 0.0f, 0.99f};
        Vector3 t{0.0f, 0.0f, -0.45f};
        refinePose(q, t, n, corners, model, kF);
        EXPECT_EQ(q.x, 0.1f) << "n = " << n;
        EXPECT_EQ(q.w, 0.99f) << "n = " << n;
        EXPECT_EQ(t.z, -0.45f) << "n = " << n;
    }
}

// Noisy corners and a start near the truth: the error never grows, and an
// accepted step leaves a unit quaternion even from a start that was not one.
TEST(RefinePose, NeverRaisesTheErrorOnNoisyCorners) {
    std::mt19937 rng(99);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    std::normal_distribution<float> jitter(0.0f, 0.01f);
    int improved = 0;
    for (int k = 0; k < 500; ++k) {
        const test::RandomPose truth = test::randomPose(rng, 60.0, false);
        cv::Point2f corners[4];
        test::projectSquare(truth.q, truth.t, 0.08, kF, corners);
        for (cv::Point2f& c : corners) {
            c.x += noise(rng);
            c.y += noise(rng);
        }
        const Quaternion trueQ = test::toFloat(truth.q);
        const Quaternion start{trueQ.x + jitter(rng), trueQ.y + jitter(rng), trueQ.z + jitter(rng),
                               trueQ.w + jitter(rng)};
        const Vector3 startT{float(truth.t[0]) + jitter(rng), float(truth.t[1]) + jitter(rng),
                             float(truth.t[2]) + jitter(rng)};
        Quaternion q = start;
        Vector3 t = startT;
        refinePose(q, t, 4, corners, kModel, kF);
        const float before = errorAt(corners, start, startT);
        const float after = errorAt(corners, q, t);
        EXPECT_LE(after, before) << "pose " << k;
        // Judged by the quaternion alone. An unmoved start keeps its jittered length, so the
        // unit-length check applies only to moved ones.
        const bool moved = q.x != start.x || q.y != start.y || q.z != start.z || q.w != start.w;
        if (moved) {
            ++improved;
            EXPECT_LT(after, before) << "pose " << k;
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << "pose " << k;
        }
    }
    // Starts 0.01 off the truth are far worse than half a pixel of noise:
    // refinement must have improved nearly all of them.
    EXPECT_GT(improved, 450);
}

}  // namespace
}  // namespace quorvex
