#include "pose/pose_estimate.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "pose_test_util.h"

namespace quorvex {
namespace {

struct PoseCase {
    const char* name;
    cv::Point2f corners[4];
    Vector3 translation;
    Quaternion rotation;
};

void expectPose(const Quaternion& q, const Vector3& t, const PoseCase& c, float tolerance) {
    EXPECT_TRUE(test::closeTo(t, c.translation, tolerance));
    EXPECT_TRUE(test::closeTo(q, c.rotation, tolerance));
}

// Each case's corners through the homography (edge 0.08, focal length 400 px):
// its pose within 2e-6 (float rounding of exact examples).
template <typename Cases>
void expectHomographyPoses(const Cases& cases) {
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        Vector3 t;
        poseFromHomography(q, t, c.corners, 0.08f, 400.0f);
        expectPose(q, t, c, 2e-6f);
    }
}

// The 30 degree turn about x at (0.02, -0.01, -0.5), edge 0.08.
PoseCase tiltedCase() {
    PoseCase c{"turned 30 degrees about x",
               {},
               {0.02f, -0.01f, -0.5f},
               {0.258819f, 0.0f, 0.0f, 0.965926f}};
    const double t[3] = {0.02, -0.01, -0.5};
    test::projectSquare(test::axisAngle(1, 0, 0, 30), t, 0.08, 400.0, c.corners);
    return c;
}

// Edge 0.08, focal length 400: corners a marker facing the camera at 0.5
// shows, in the three orders that mean facing, half turned and seen from behind.
const PoseCase kSquareCases[] = {
    {"facing squarely", {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}}, {0, 0, -0.5f}, {0, 0, 0, 1}},
    {"half turned about the optical axis",
     {{32, -32}, {32, 32}, {-32, 32}, {-32, -32}},
     {0, 0, -0.5f},
     {0, 0, 1, 0}},
    {"mirrored order: seen from behind",
     {{-32, -32}, {-32, 32}, {32, 32}, {32, -32}},
     {0, 0, -0.5f},
     {1, 0, 0, 0}},
};

TEST(PoseFromHomography, WorkedExamples) {
    std::vector<PoseCase> cases(std::begin(kSquareCases), std::end(kSquareCases));
    cases.push_back(tiltedCase());
    expectHomographyPoses(cases);
}

TEST(EstimateMarkerPose, WorkedExamples) {
    std::vector<PoseCase> cases(std::begin(kSquareCases), std::end(kSquareCases));
    cases.push_back(tiltedCase());
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        Vector3 t;
        ASSERT_TRUE(estimateMarkerPose(q, t, c.corners, 0.08f));
        expectPose(q, t, c, 2e-6f);
    }
}

TEST(EstimateMarkerPose, TiltedExampleCornersMatchTheCameraModel) {
    // The corners of the tilted example as they are known by hand.
    const cv::Point2f expected[4] = {
        {-16.667f, 20.534f}, {-15.385f, -34.339f}, {46.154f, -34.339f}, {50.0f, 20.534f}};
    const PoseCase c = tiltedCase();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.corners[i].x, expected[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(c.corners[i].y, expected[i].y, 1e-3f) << "corner " << i;
    }
}

// Corners no rigid square can show exactly (a facing marker at 0.5 with its
// image stretched or sheared): the mean of the two column norms sets the
// distance, the first marker axis keeps its measured direction and the second
// is made perpendicular to it.
TEST(PoseFromHomography, MeasuredCornersKeepTheFirstAxis) {
    const PoseCase cases[] = {
        // Image x stretched by 1.1: column norms 2.2 and 2, distance 2 / 4.2.
        {"stretched along x",
         {{-35.2f, 32}, {-35.2f, -32}, {35.2f, -32}, {35.2f, 32}},
         {0, 0, -0.476190f},
         {0, 0, 0, 1}},
        // Second axis leans toward the first; it is rebuilt, the first stays.
        {"second axis sheared",
         {{-28.8f, 32}, {-35.2f, -32}, {28.8f, -32}, {35.2f, 32}},
         {0, 0, -0.498756f},
         {0, 0, 0, 1}},
        // First axis leans by atan(0.1): the frame turns with it about z.
        {"first axis sheared",
         {{-32, 28.8f}, {-32, -35.2f}, {32, -28.8f}, {32, 35.2f}},
         {0, 0, -0.498756f},
         {0, 0, 0.0498137f, 0.9987585f}},
    };
    expectHomographyPoses(cases);
}

TEST(PoseFromHomography, TranslationScalesWithEdgeLength) {
    const PoseCase tilted = tiltedCase();
    const cv::Point2f* cornerSets[] = {kSquareCases[0].corners, kSquareCases[2].corners,
                                       tilted.corners};
    const float scales[] = {2.0f, 0.5f, 10.0f};
    for (const cv::Point2f* corners : cornerSets) {
        Quaternion q;
        Vector3 t;
        poseFromHomography(q, t, corners, 0.08f, 400.0f);
        for (float scale : scales) {
            SCOPED_TRACE(testing::Message() << "corners (" << corners[0].x << ", " << corners[0].y
                                            << ")..., scale " << scale);
            Quaternion qs;
            Vector3 ts;
            poseFromHomography(qs, ts, corners, 0.08f * scale, 400.0f);
            EXPECT_NEAR(ts.x, scale * t.x, 1e-6f * scale);
            EXPECT_NEAR(ts.y, scale * t.y, 1e-6f * scale);
            EXPECT_NEAR(ts.z, scale * t.z, 1e-6f * scale);
            EXPECT_TRUE(test::closeTo(qs, q, 1e-6f));
        }
    }
}

// Exact corners of random poses, facing the camera or showing it their back:
// the estimate gives the pose back within single-precision error.
TEST(EstimateMarkerPose, RecoversRandomPosesFromExactCorners) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> edgeDist(0.03, 0.12);
    double worstRotationDeg = 0.0;
    double worstRelativeTranslation = 0.0;
    for (int k = 0; k < 2000; ++k) {
        const bool fromBehind = (k % 4) == 3;
        const test::RandomPose truth = test::randomPose(rng, 70.0, fromBehind);
        const double edge = edgeDist(rng);
        cv::Point2f corners[4];
        test::projectSquare(truth.q, truth.t, edge, 400.0, corners);

        Quaternion q;
        Vector3 t;
        ASSERT_TRUE(estimateMarkerPose(q, t, corners, static_cast<float>(edge))) << "pose " << k;
        const double distance =
            std::sqrt(truth.t[0] * truth.t[0] + truth.t[1] * truth.t[1] + truth.t[2] * truth.t[2]);
        const double dx = t.x - truth.t[0];
        const double dy = t.y - truth.t[1];
        const double dz = t.z - truth.t[2];
        const double relative = std::sqrt(dx * dx + dy * dy + dz * dz) / distance;
        const double rotationDeg = test::rotationErrorDeg(q, truth.q);
        EXPECT_LT(relative, 1e-5) << "pose " << k << ": " << t;
        EXPECT_LT(rotationDeg, 0.01) << "pose " << k << ": " << q;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << "pose " << k;
        worstRotationDeg = std::max(worstRotationDeg, rotationDeg);
        worstRelativeTranslation = std::max(worstRelativeTranslation, relative);
    }
    RecordProperty("worst_rotation_deg", std::to_string(worstRotationDeg));
    RecordProperty("worst_relative_translation", std::to_string(worstRelativeTranslation));
}

// Corners no square in front of the camera can show. The result must either
// be flagged or be finite; never NaN or infinity with a true flag.
TEST(EstimateMarkerPose, DegenerateCornersAreFlaggedOrFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    enum Expect { kFlagged, kFlaggedOrFinite };
    struct Case {
        const char* name;
        cv::Point2f corners[4];
        float edge;
        Expect expect;
    };
    const Case cases[] = {
        {"all four at the centre", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0.08f, kFlagged},
        {"all four at one point", {{10, -5}, {10, -5}, {10, -5}, {10, -5}}, 0.08f, kFlagged},
        {"two pairs repeated",
         {{-32, 32}, {-32, 32}, {32, -32}, {32, -32}},
         0.08f,
         kFlaggedOrFinite},
        {"one corner repeated",
         {{-32, 32}, {-32, -32}, {-32, -32}, {32, 32}},
         0.08f,
         kFlaggedOrFinite},
        {"three on a line", {{-32, 32}, {-32, -32}, {-32, 0}, {32, 32}}, 0.08f, kFlaggedOrFinite},
        {"all four on a line", {{-30, 0}, {-10, 0}, {10, 0}, {30, 0}}, 0.08f, kFlaggedOrFinite},
        {"near infinity",
         {{-1e30f, 1e30f}, {-1e30f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}},
         0.08f,
         kFlaggedOrFinite},
        {"largest floats",
         {{-big, big}, {-big, -big}, {big, -big}, {big, big}},
         0.08f,
         kFlaggedOrFinite},
        {"tiny square",
         {{-1e-30f, 1e-30f}, {-1e-30f, -1e-30f}, {1e-30f, -1e-30f}, {1e-30f, 1e-30f}},
         0.08f,
         kFlaggedOrFinite},
        {"infinite corner", {{-32, 32}, {-32, -32}, {inf, -32}, {32, 32}}, 0.08f, kFlagged},
        {"NaN corner", {{-32, 32}, {nan, -32}, {32, -32}, {32, 32}}, 0.08f, kFlagged},
        {"zero edge length", {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}}, 0.0f, kFlagged},
        {"NaN edge length", {{-32, 32}, {-32, -32}, {32, -32}, {32, 32}}, nan, kFlagged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from garbage so that a result that is never written shows.
        Quaternion q{nan, nan, nan, nan};
        Vector3 t{nan, nan, nan};
        const bool ok = estimateMarkerPose(q, t, c.corners, c.edge);
        if (c.expect == kFlagged) {
            EXPECT_FALSE(ok);
        }
        // Whatever the flag, what comes back is finite.
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                    std::isfinite(q.w))
            << q << (ok ? " (accepted)" : " (flagged)");
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z))
            << t << (ok ? " (accepted)" : " (flagged)");
    }
}

}  // namespace
}  // namespace quorvex
