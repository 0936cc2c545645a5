// Helpers shared by the pose tests: the camera model written out again
// independently of the library, random poses in front of the camera, and
// rotation distances that do not care about the sign of a quaternion.
#pragma once

#include <cmath>
#include <ostream>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/core/types.hpp>

#include "pose/pose_types.h"

namespace quorvex {

// Printing for failure messages; found by argument-dependent lookup.
inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace quorvex

namespace quorvex::test {

// |a - b| <= tolerance in double, as EXPECT_NEAR compares.
inline bool nearD(float a, float b, float tolerance) {
    return std::abs(static_cast<double>(a) - static_cast<double>(b)) <= tolerance;
}

// Every component within `tolerance`, for EXPECT_TRUE; a failure shows both
// values whole.
inline ::testing::AssertionResult closeTo(const Vector3& actual, const Vector3& expected,
                                          float tolerance) {
    if (nearD(actual.x, expected.x, tolerance) && nearD(actual.y, expected.y, tolerance) &&
        nearD(actual.z, expected.z, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

inline ::testing::AssertionResult closeTo(const Quaternion& actual, const Quaternion& expected,
                                          float tolerance) {
    if (nearD(actual.x, expected.x, tolerance) && nearD(actual.y, expected.y, tolerance) &&
        nearD(actual.z, expected.z, tolerance) && nearD(actual.w, expected.w, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

constexpr double kPi = 3.14159265358979323846;

// Quaternion of a rotation by `degrees` about the axis (ax, ay, az), in double.
struct QuaternionD {
    double x, y, z, w;
};

inline QuaternionD axisAngle(double ax, double ay, double az, double degrees) {
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    const double half = degrees * kPi / 360.0;
    const double s = std::sin(half) / n;
    return QuaternionD{ax * s, ay * s, az * s, std::cos(half)};
}

// Hamilton product a * b (apply b first, then a).
inline QuaternionD multiply(const QuaternionD& a, const QuaternionD& b) {
    return QuaternionD{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quaternion toFloat(const QuaternionD& q) {
    return Quaternion{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                      static_cast<float>(q.w)};
}

// v rotated by the unit quaternion q (sandwich product, double precision).
inline void rotateD(const QuaternionD& q, const double v[3], double out[3]) {
    const QuaternionD p{v[0], v[1], v[2], 0.0};
    const QuaternionD conj{-q.x, -q.y, -q.z, q.w};
    const QuaternionD r = multiply(multiply(q, p), conj);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

// Exact image corners (centred pixels, focal length f) of the marker square of
// `edge` at the pose (q, t): u = -f X / Z, v = -f Y / Z.
inline void projectSquare(const QuaternionD& q, const double t[3], double edge, double f,
                          cv::Point2f corners[4]) {
    const double h = edge / 2.0;
    const double model[4][3] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
    for (int i = 0; i < 4; ++i) {
        double p[3];
        rotateD(q, model[i], p);
        const double x = p[0] + t[0];
        const double y = p[1] + t[1];
        const double z = p[2] + t[2];
        corners[i] = cv::Point2f(static_cast<float>(-f * x / z), static_cast<float>(-f * y / z));
    }
}

// Angle in degrees of the rotation taking a to b; q and -q are the same
// rotation, and neither needs unit length. By atan2: acos of a dot product
// near 1 loses most digits.
inline double rotationErrorDeg(const Quaternion& a, const QuaternionD& b) {
    const QuaternionD r = multiply(QuaternionD{-a.x, -a.y, -a.z, a.w}, b);
    const double sine = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0 * std::atan2(sine, std::fabs(r.w)) * 180.0 / kPi;
}

// A random pose of a marker in view: depth 0.3..0.8, the centre inside the
// middle of a 640 x 480 picture, tilted up to `maxTiltDeg` from facing the
// camera about a random in-plane axis, turned any amount in its own plane;
// when `fromBehind`, additionally turned over so that its back faces the camera.
struct RandomPose {
    QuaternionD q;
    double t[3];
};

inline RandomPose randomPose(std::mt19937& rng, double maxTiltDeg, bool fromBehind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    RandomPose pose;
    const double depth = 0.3 + 0.5 * unit(rng);
    const double u = (unit(rng) - 0.5) * 320.0;
    const double v = (unit(rng) - 0.5) * 240.0;
    pose.t[0] = u * depth / 400.0;
    pose.t[1] = v * depth / 400.0;
    pose.t[2] = -depth;
    const QuaternionD spin = axisAngle(0.0, 0.0, 1.0, 360.0 * unit(rng));
    const double axisAngleDeg = 360.0 * unit(rng) * kPi / 180.0;
    const QuaternionD tilt =
        axisAngle(std::cos(axisAngleDeg), std::sin(axisAngleDeg), 0.0, maxTiltDeg * unit(rng));
    pose.q = multiply(tilt, spin);
    if (fromBehind) {
        pose.q = multiply(pose.q, axisAngle(1.0, 0.0, 0.0, 180.0));
    }
    return pose;
}

}  // namespace quorvex::test
