#include "pose/pose_math.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "pose_test_util.h"

namespace quorvex {
namespace {

const float kHalfRoot2 = std::sqrt(0.5f);

void expectPoseNear(const MarkerPose& actual, const MarkerPose& expected, float tolerance) {
    EXPECT_TRUE(test::closeTo(actual.t, expected.t, tolerance));
    EXPECT_TRUE(test::closeTo(actual.q, expected.q, tolerance));
}

// Random poses with unit quaternions and translations of up to a metre.
MarkerPose randomUnitPose(std::mt19937& rng) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    Quaternion q{normal(rng), normal(rng), normal(rng), normal(rng)};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return MarkerPose{Vector3{offset(rng), offset(rng), offset(rng)},
                      Quaternion{q.x / n, q.y / n, q.z / n, q.w / n}};
}

// A point moved by a pose through its OpenGL matrix.
Vector3 applyMatrix(const float m[16], Vector3 p) {
    return Vector3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                   m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 applyPose(const MarkerPose& pose, Vector3 p) {
    const Vector3 r = rotateVector(Quaternion{pose.q.x, pose.q.y, pose.q.z, pose.q.w}, p);
    return Vector3{r.x + pose.t.x, r.y + pose.t.y, r.z + pose.t.z};
}

TEST(PoseToMatrix, WorkedExamples) {
    struct Case {
        const char* name;
        MarkerPose pose;
        float expected[16];
    };
    const Case cases[] = {
        {"identity",
         MarkerPose{{0, 0, 0}, {0, 0, 0, 1}},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translation (1, 2, 3)",
         MarkerPose{{1, 2, 3}, {0, 0, 0, 1}},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        // Marker x goes to camera y and marker y to camera -x: columns are the
        // images of the axes.
        {"90 degrees about z",
         MarkerPose{{0.5f, 0, -1}, {0, 0, kHalfRoot2, kHalfRoot2}},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0, -1, 1}},
        // Marker y goes to camera z, marker z to camera -y.
        {"90 degrees about x",
         MarkerPose{{0, 0, 0}, {kHalfRoot2, 0, 0, kHalfRoot2}},
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float m[16];
        poseToMatrix(c.pose, m);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(m[i], c.expected[i], 1e-6f) << "element " << i;
        }
    }
}

// A rigid body's rotation comes in rows of four (the fourth entry unused):
// row r, column c of R goes to m[4c + r], the fourth row entries are dropped.
TEST(RowRotationToMatrix, IsColumnMajorFromTheRowLayout) {
    const float p[3] = {1, 2, 3};
    const struct {
        const char* name;
        float rotation[12];
        float expected[16];
    } cases[] = {
        {"identity",
         {1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        {"distinct entries",
         {11, 12, 13, -1, 21, 22, 23, -1, 31, 32, 33, -1},
         {11, 21, 31, 0, 12, 22, 32, 0, 13, 23, 33, 0, 1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        float m[16];
        rowRotationToMatrix(p, c.rotation, m);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m[i], c.expected[i]) << c.name << " element " << i;
        }
    }
}

TEST(PoseToMatrix, AgreesWithRotateVectorForRandomPoses) {
    std::mt19937 rng(7);
    for (int k = 0; k < 200; ++k) {
        const MarkerPose pose = randomUnitPose(rng);
        float m[16];
        poseToMatrix(pose, m);
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[11], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
        const Vector3 p{0.3f, -0.2f, 0.7f};
        const Vector3 a = applyMatrix(m, p);
        const Vector3 b = applyPose(pose, p);
        EXPECT_TRUE(test::closeTo(a, b, 1e-5f)) << "pose " << k;
    }
}

// The double-precision matrix of a quaternion of any length: a worked quarter
// turn, the zero quaternion, and random ones at several scales, which must
// give one rotation (orthonormal, the turn rotateVector makes).
TEST(RotationMatrix, OfTheQuaternionScaledToUnitLength) {
    const cv::Matx33d quarterTurnAboutZ(0, -1, 0, 1, 0, 0, 0, 0, 1);
    const struct {
        const char* name;
        Quaternion q;
        cv::Matx33d expected;
        double tolerance;
    } cases[] = {
        {"identity", {0, 0, 0, 1}, cv::Matx33d::eye(), 0.0},
        {"zero quaternion", {0, 0, 0, 0}, cv::Matx33d::eye(), 0.0},
        {"quarter turn about z", {0, 0, kHalfRoot2, kHalfRoot2}, quarterTurnAboutZ, 1e-7},
        {"the same, three times as long",
         {0, 0, 3 * kHalfRoot2, 3 * kHalfRoot2},
         quarterTurnAboutZ,
         1e-7},
        {"half turn about x, twice as long",
         {-2, 0, 0, 0},
         cv::Matx33d(1, 0, 0, 0, -1, 0, 0, 0, -1),
         0.0},
    };
    for (const auto& c : cases) {
        EXPECT_LE(cv::norm(rotationMatrix(c.q) - c.expected, cv::NORM_INF), c.tolerance) << c.name;
    }

    std::mt19937 rng(11);
    for (int k = 0; k < 100; ++k) {
        const Quaternion unit = randomUnitPose(rng).q;
        const cv::Matx33d r = rotationMatrix(unit);
        EXPECT_LT(cv::norm(r * r.t() - cv::Matx33d::eye(), cv::NORM_INF), 1e-12) << "pose " << k;
        const Vector3 v{0.3f, -0.2f, 0.7f};
        const Vector3 turned = rotateVector(unit, v);
        const cv::Vec3d byMatrix = r * cv::Vec3d(v.x, v.y, v.z);
        EXPECT_NEAR(byMatrix[0], turned.x, 1e-6) << "pose " << k;
        EXPECT_NEAR(byMatrix[1], turned.y, 1e-6) << "pose " << k;
        EXPECT_NEAR(byMatrix[2], turned.z, 1e-6) << "pose " << k;
        for (float scale : {1e-3f, 0.5f, 7.0f}) {
            const Quaternion scaled{unit.x * scale, unit.y * scale, unit.z * scale, unit.w * scale};
            EXPECT_LT(cv::norm(rotationMatrix(scaled) - r, cv::NORM_INF), 1e-6)
                << "pose " << k << " scaled by " << scale;
        }
    }
}

TEST(RotateVector, BothFormsAgreeAndAllowAliasing) {
    const Quaternion q{0.2f, -0.4f, 0.5f, 0.7416198f};
    const Vector3 v{1.0f, 2.0f, -3.0f};
    const Vector3 byValue = rotateVector(q, v);
    Vector3 byReference;
    rotateVector(q, v, byReference);
    EXPECT_EQ(byValue.x, byReference.x);
    EXPECT_EQ(byValue.y, byReference.y);
    EXPECT_EQ(byValue.z, byReference.z);
    // Length is kept by a unit quaternion.
    EXPECT_NEAR(std::sqrt(byValue.x * byValue.x + byValue.y * byValue.y + byValue.z * byValue.z),
                std::sqrt(14.0f), 1e-5f);

    Vector3 inPlace = v;
    rotateVector(q, inPlace, inPlace);
    EXPECT_EQ(inPlace.x, byValue.x);
    EXPECT_EQ(inPlace.y, byValue.y);
    EXPECT_EQ(inPlace.z, byValue.z);
}

TEST(RotateVector, QuarterTurnsMoveAxes) {
    struct Case {
        const char* name;
        Quaternion q;
        Vector3 v;
        Vector3 expected;
    };
    const Case cases[] = {
        {"z turn: x to y", {0, 0, kHalfRoot2, kHalfRoot2}, {1, 0, 0}, {0, 1, 0}},
        {"x turn: y to z", {kHalfRoot2, 0, 0, kHalfRoot2}, {0, 1, 0}, {0, 0, 1}},
        {"y turn: z to x", {0, kHalfRoot2, 0, kHalfRoot2}, {0, 0, 1}, {1, 0, 0}},
        {"half turn about x", {1, 0, 0, 0}, {0, 2, 3}, {0, -2, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 r = rotateVector(c.q, c.v);
        EXPECT_TRUE(test::closeTo(r, c.expected, 1e-6f));
    }
}

TEST(ComposePoses, FirstArgumentIsAppliedFirst) {
    const MarkerPose shift = MarkerPose{{1, 0, 0}, {0, 0, 0, 1}};
    const MarkerPose turn = MarkerPose{{0, 0, 0}, {0, 0, kHalfRoot2, kHalfRoot2}};
    expectPoseNear(composePoses(shift, turn), MarkerPose{{0, 1, 0}, {0, 0, kHalfRoot2, kHalfRoot2}},
                   1e-6f);
    expectPoseNear(composePoses(turn, shift), MarkerPose{{1, 0, 0}, {0, 0, kHalfRoot2, kHalfRoot2}},
                   1e-6f);
}

TEST(ComposePoses, MatchesApplyingBothPosesInTurn) {
    std::mt19937 rng(11);
    for (int k = 0; k < 200; ++k) {
        const MarkerPose a = randomUnitPose(rng);
        const MarkerPose b = randomUnitPose(rng);
        const MarkerPose ab = composePoses(a, b);
        const Vector3 p{-0.4f, 0.1f, 0.25f};
        const Vector3 expected = applyPose(b, applyPose(a, p));
        const Vector3 actual = applyPose(ab, p);
        EXPECT_TRUE(test::closeTo(actual, expected, 1e-5f)) << "pair " << k;
    }
}

TEST(InvertPose, RoundTripsGiveIdentityAndTheStartPose) {
    std::mt19937 rng(3);
    const MarkerPose identity;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(testing::Message() << "pose " << k);
        const MarkerPose p = randomUnitPose(rng);
        const MarkerPose inverse = invertPose(p);
        expectPoseNear(composePoses(p, inverse), identity, 1e-5f);
        expectPoseNear(composePoses(inverse, p), identity, 1e-5f);
        expectPoseNear(invertPose(inverse), p, 1e-5f);
    }
}

TEST(InvertPose, RelativePoseOfTwoMarkers) {
    // Marker A turned a quarter about z at (1, 0, -2); B one unit along A's x
    // axis, turned the same way: B in A's frame is (1, 0, 0) with no rotation.
    const MarkerPose a = MarkerPose{{1, 0, -2}, {0, 0, kHalfRoot2, kHalfRoot2}};
    const MarkerPose b = MarkerPose{{1, 1, -2}, {0, 0, kHalfRoot2, kHalfRoot2}};
    expectPoseNear(composePoses(b, invertPose(a)), MarkerPose{{1, 0, 0}, {0, 0, 0, 1}}, 1e-6f);
}

// Rows of a matrix, element (row, column).
cv::Matx33f rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return cv::Matx33f(a, b, c, d, e, f, g, h, i);
}

TEST(RotationToQuaternion, PathsAndTieRules) {
    const float r = kHalfRoot2;
    struct Case {
        const char* name;
        cv::Matx33f m;
        Quaternion expected;
    };
    const Case cases[] = {
        {"identity: trace", cv::Matx33f::eye(), {0, 0, 0, 1}},
        {"+90 about x: trace and c0 tie, trace wins",
         rows(1, 0, 0, 0, 0, -1, 0, 1, 0),
         {r, 0, 0, r}},
        // The c0 path would give (r, 0, 0, -r): the sign shows the path.
        {"-90 about x: trace and c0 tie, trace wins",
         rows(1, 0, 0, 0, 0, 1, 0, -1, 0),
         {-r, 0, 0, r}},
        {"-90 about y: trace and c1 tie, trace wins",
         rows(0, 0, -1, 0, 1, 0, 1, 0, 0),
         {0, -r, 0, r}},
        {"-90 about z: trace and c2 tie, trace wins",
         rows(0, 1, 0, -1, 0, 0, 0, 0, 1),
         {0, 0, -r, r}},
        {"half turn about x: c0", rows(1, 0, 0, 0, -1, 0, 0, 0, -1), {1, 0, 0, 0}},
        {"half turn about y: c1", rows(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 1, 0, 0}},
        {"half turn about z: c2", rows(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0, 0, 1, 0}},
        // Half turn about (1, -1, 0): c0 = c1, c0 kept (c1 would give (-r, r, 0, 0)).
        {"c0 and c1 tie, c0 wins", rows(0, -1, 0, -1, 0, 0, 0, 0, -1), {r, -r, 0, 0}},
        // Half turn about (1, 0, -1): c0 = c2, c0 kept.
        {"c0 and c2 tie, c0 wins", rows(0, 0, -1, 0, -1, 0, -1, 0, 0), {r, 0, -r, 0}},
        // Half turn about (0, 1, -1): c1 = c2, c1 kept.
        {"c1 and c2 tie, c1 wins", rows(-1, 0, 0, 0, 0, -1, 0, -1, 0), {0, r, -r, 0}},
        // Not a rotation: 1.5 times the +90 turn about x. Trace path with
        // w = sqrt(2.5) / 2 and x = 3 / (4 w), so x = 1.2 w before the
        // result is scaled to unit length.
        {"scaled matrix is normalised",
         rows(1.5f, 0, 0, 0, 0, -1.5f, 0, 1.5f, 0),
         {0.7682213f, 0, 0, 0.6401844f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = rotationToQuaternion(c.m);
        EXPECT_TRUE(test::closeTo(q, c.expected, 1e-6f));
    }
}

TEST(RotationToQuaternion, RoundTripsThroughPoseToMatrix) {
    std::mt19937 rng(5);
    for (int k = 0; k < 500; ++k) {
        const MarkerPose pose = randomUnitPose(rng);
        float m[16];
        poseToMatrix(pose, m);
        const cv::Matx33f rotation(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
        const Quaternion q = rotationToQuaternion(rotation);
        // Same rotation, sign chosen by the path: compare up to sign.
        const float sign =
            (q.x * pose.q.x + q.y * pose.q.y + q.z * pose.q.z + q.w * pose.q.w) < 0.0f ? -1.0f
                                                                                       : 1.0f;
        EXPECT_NEAR(sign * q.x, pose.q.x, 2e-6f) << "pose " << k;
        EXPECT_NEAR(sign * q.y, pose.q.y, 2e-6f) << "pose " << k;
        EXPECT_NEAR(sign * q.z, pose.q.z, 2e-6f) << "pose " << k;
        EXPECT_NEAR(sign * q.w, pose.q.w, 2e-6f) << "pose " << k;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 2e-6f);
    }
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// A turn about an axis moves the axes as the right-hand rule says; the axis
// need not be unit length, and a zero axis turns nothing.
TEST(AxisAngleQuaternion, TurnsAboutTheGivenAxis) {
    const float kQuarter = 1.5707963f;
    const struct {
        const char* name;
        Vector3 axis;
        float radians;
        Vector3 in, out;
    } cases[] = {
        {"z quarter: x to y", {0, 0, 1}, kQuarter, {1, 0, 0}, {0, 1, 0}},
        {"long z axis: same turn", {0, 0, 5}, kQuarter, {1, 0, 0}, {0, 1, 0}},
        {"x quarter: y to z", {1, 0, 0}, kQuarter, {0, 1, 0}, {0, 0, 1}},
        {"y half: x to -x", {0, 1, 0}, 2 * kQuarter, {1, 0, 0}, {-1, 0, 0}},
        {"zero axis: no turn", {0, 0, 0}, kQuarter, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = axisAngleQuaternion(c.axis, c.radians);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
        const Vector3 v = rotateVector(q, c.in);
        EXPECT_TRUE(test::closeTo(v, c.out, 1e-6f));
    }
}

// a * b applies b first: a quarter turn about x after one about z takes x to z.
TEST(MultiplyQuaternions, TheRightFactorIsAppliedFirst) {
    const float kQuarter = 1.5707963f;
    const Quaternion aboutZ = axisAngleQuaternion({0, 0, 1}, kQuarter);
    const Quaternion aboutX = axisAngleQuaternion({1, 0, 0}, kQuarter);
    const Vector3 v = rotateVector(multiplyQuaternions(aboutX, aboutZ), Vector3{1, 0, 0});
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 1.0f, 1e-6f);
    const Vector3 w = rotateVector(multiplyQuaternions(aboutZ, aboutX), Vector3{1, 0, 0});
    EXPECT_NEAR(w.y, 1.0f, 1e-6f) << "the other order takes x to y";
}

}  // namespace
}  // namespace quorvex
