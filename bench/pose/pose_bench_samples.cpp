/*
 * Makes marker views whose pose is known, and the means to judge an estimate of them. makeSamples
 * draws a pose, projects the marker's corners and keeps the view if they all fall inside the
 * picture; addNoise disturbs such corners. toOpenCv and solveIppeSquare are two halves of one
 * frame change, there and back, so a change to one needs its match in the other. The two error
 * functions then compare a pose with the true one.
 */
#include "pose_bench_samples.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>

namespace quorvex::bench {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFocal = 400.0;
constexpr double kHalfWidth = 320.0;
constexpr double kHalfHeight = 240.0;

// Keeps the calculations in double; results are narrowed to float when they are stored in a
// Quaternion.
struct Quat {
    double x, y, z, w;
};

// The axis must have length 1, or the result is not a unit quaternion and rotate would scale what
// it turns.
Quat axisAngle(double ax, double ay, double az, double radians) {
    const double s = std::sin(radians / 2.0);
    return Quat{ax * s, ay * s, az * s, std::cos(radians / 2.0)};
}

// a * b: b first, then a.
Quat multiply(const Quat& a, const Quat& b) {
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Computes q * v * conj(q); the conjugate stands in for the inverse, which holds for a unit q
// alone.
void rotate(const Quat& q, const double v[3], double out[3]) {
    const Quat r = multiply(multiply(q, Quat{v[0], v[1], v[2], 0.0}), Quat{-q.x, -q.y, -q.z, q.w});
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

}  // namespace

// Draws until each edge length has countPerEdge accepted views, the 0.05 m ones first. Every
// attempt takes its random values in the same order, so reordering the draws changes the views a
// seed gives.
std::vector<PoseSample> makeSamples(int countPerEdge, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PoseSample> samples;
    for (const double edge : {0.05, 0.08}) {
        const double h = edge / 2.0;
        const double model[4][3] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
        int made = 0;
        while (made < countPerEdge) {
            const double tilt = 60.0 * unit(rng) * kPi / 180.0;
            const double tiltAxis = 2.0 * kPi * unit(rng);
            const double spin = 2.0 * kPi * unit(rng);
            // The spin about the marker's normal comes first and leaves that normal in place; the
            // tilt about an axis in the image plane then moves it by exactly `tilt`, which is why
            // tiltDeg can be stored from it.
            const Quat q = multiply(axisAngle(std::cos(tiltAxis), std::sin(tiltAxis), 0.0, tilt),
                                    axisAngle(0.0, 0.0, 1.0, spin));
            const double depth = 0.3 + 0.5 * unit(rng);
            // The sideways range grows with depth, so the centre lands evenly over the picture. At
            // depth 0.4 and a factor of 0.5, x is 0.5 * 320 * 0.4 / 400 = 0.16 m, which projects
            // to 160 px.
            const double t[3] = {(2.0 * unit(rng) - 1.0) * kHalfWidth * depth / kFocal,
                                 (2.0 * unit(rng) - 1.0) * kHalfHeight * depth / kFocal, -depth};

            PoseSample s;
            bool inside = true;
            for (int i = 0; i < 4; ++i) {
                double p[3];
                rotate(q, model[i], p);
                // The camera looks along -z, so the divisor is negative and the minus sign keeps u
                // growing with x. It cannot reach zero: a corner is at most 0.057 m from the
                // centre, which is at least 0.3 m away.
                const double u = -kFocal * (p[0] + t[0]) / (p[2] + t[2]);
                const double v = -kFocal * (p[1] + t[1]) / (p[2] + t[2]);
                inside = inside && std::fabs(u) < kHalfWidth && std::fabs(v) < kHalfHeight;
                s.corners[i] = cv::Point2f(static_cast<float>(u), static_cast<float>(v));
            }
            if (!inside) {
                continue;
            }
            s.edge = static_cast<float>(edge);
            s.rotation = Quaternion{static_cast<float>(q.x), static_cast<float>(q.y),
                                    static_cast<float>(q.z), static_cast<float>(q.w)};
            s.translation = Vector3{static_cast<float>(t[0]), static_cast<float>(t[1]),
                                    static_cast<float>(t[2])};
            s.tiltDeg = static_cast<float>(tilt * 180.0 / kPi);
            samples.push_back(s);
            ++made;
        }
    }
    return samples;
}

// Draws unit noise and scales it afterwards, so generators in the same state give the same pattern
// at any sigmaPx; with 0 the corners come out unchanged.
void addNoise(const cv::Point2f in[4], float sigmaPx, std::mt19937& rng, cv::Point2f out[4]) {
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        out[i].x = in[i].x + sigmaPx * noise(rng);
        out[i].y = in[i].y + sigmaPx * noise(rng);
    }
}

OpenCvView toOpenCv(const cv::Point2f corners[4], float edge) {
    const float h = edge / 2.0f;
    OpenCvView view;
    view.object = {{-h, h, 0.0f}, {h, h, 0.0f}, {h, -h, 0.0f}, {-h, -h, 0.0f}};
    // Our corners 0..3 are at (-h, h), (-h, -h), (h, -h), (h, h): IPPE's
    // order is our 0, 3, 2, 1. OpenCV's image y runs down: v flips sign.
    for (const int i : {0, 3, 2, 1}) {
        // Corner 3 at (50, 30), for example, becomes the second image point, (50, -30), and pairs
        // with object point (h, h).
        view.image.emplace_back(corners[i].x, -corners[i].y);
    }
    return view;
}

// Uses the focal length makeSamples projects with; if they differed, even exact corners would give
// a wrong pose.
cv::Matx33d openCvCameraMatrix() {
    return cv::Matx33d(kFocal, 0.0, 0.0, 0.0, kFocal, 0.0, 0.0, 0.0, 1.0);
}

bool solveIppeSquare(const OpenCvView& view, Quaternion& rotation, Vector3& translation) {
    cv::Vec3d rvec;
    cv::Vec3d tvec;
    if (!cv::solvePnP(view.object, view.image, openCvCameraMatrix(), cv::noArray(), rvec, tvec,
                      false, cv::SOLVEPNP_IPPE_SQUARE)) {
        return false;
    }
    // OpenCV's camera frame (y down, z forward) is ours turned half a turn
    // about x: C = diag(1, -1, -1), quaternion (1, 0, 0, 0). Our rotation is
    // C * R and our translation C * t.
    const double angle = cv::norm(rvec);
    Quat q{0.0, 0.0, 0.0, 1.0};
    // A zero rotation vector has no axis and would divide by zero, so q stays the identity.
    if (angle > 0.0) {
        q = axisAngle(rvec[0] / angle, rvec[1] / angle, rvec[2] / angle, angle);
    }
    const Quat ours = multiply(Quat{1.0, 0.0, 0.0, 0.0}, q);
    rotation = Quaternion{static_cast<float>(ours.x), static_cast<float>(ours.y),
                          static_cast<float>(ours.z), static_cast<float>(ours.w)};
    // The same half turn applied to the position: (0.1, 0.05, 0.5) becomes (0.1, -0.05, -0.5).
    translation = Vector3{static_cast<float>(tvec[0]), static_cast<float>(-tvec[1]),
                          static_cast<float>(-tvec[2])};
    return true;
}

double rotationErrorDeg(const Quaternion& estimate, const Quaternion& truth) {
    // Angle of conj(estimate) * truth, by atan2: acos of a dot product near 1
    // loses most digits.
    const Quat a{estimate.x, estimate.y, estimate.z, estimate.w};
    const Quat r = multiply(Quat{-a.x, -a.y, -a.z, a.w}, Quat{truth.x, truth.y, truth.z, truth.w});
    const double sine = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // q and -q are the same rotation, so the sign of w is dropped and the angle stays within 0 to
    // 180 degrees.
    return 2.0 * std::atan2(sine, std::fabs(r.w)) * 180.0 / kPi;
}

// The true position must not be the origin, as its length is the divisor. Being 5 mm off at 0.5 m
// gives 0.01.
double relativeTranslationError(const Vector3& estimate, const Vector3& truth) {
    const double dx = double(estimate.x) - truth.x;
    const double dy = double(estimate.y) - truth.y;
    const double dz = double(estimate.z) - truth.z;
    const double length = std::sqrt(double(truth.x) * truth.x + double(truth.y) * truth.y +
                                    double(truth.z) * truth.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz) / length;
}

}  // namespace quorvex::bench
