#include "pose/lens_model.h"

#include <cmath>

namespace quorvex {
namespace {

constexpr int kMaxUndistortSteps = 50;
// Steps stop when the estimate moves less than this (normalised units,
// about 1e-7 px at a 1000 px focal length).
constexpr double kUndistortTolerance = 1e-10;

}  // namespace

LensModel LensModel::radial(int width, int height, double focalPx, double k1, double k2) {
    LensModel lens;
    lens.widthPx = width;
    lens.heightPx = height;
    lens.fx = lens.fy = focalPx;
    lens.cx = 0.5 * width;
    lens.cy = 0.5 * height;
    lens.k1 = k1;
    lens.k2 = k2;
    return lens;
}

bool LensModel::bends() const {
    return k1 != 0.0 || k2 != 0.0 || k3 != 0.0 || p1 != 0.0 || p2 != 0.0;
}

bool LensModel::foldsWithinPicture() const {
    // Walks out from the centre along the undistorted radius r until the
    // bent radius r radial(r) passes the farthest corner's (with some room):
    // d(r radial(r)) / dr = 1 + 3 k1 r^2 + 5 k2 r^4 + 7 k3 r^6 must stay
    // positive all the way.
    constexpr double kStep = 0.002;
    constexpr double kMaxRadius = 10.0;  // normalised; about 84 degrees off the axis
    constexpr double kRoom = 1.05;
    const double fx0 = fx > 0.0 ? fx : 1.0, fy0 = fy > 0.0 ? fy : 1.0;
    const double far =
        kRoom * std::hypot(std::max(cx, widthPx - cx) / fx0, std::max(cy, heightPx - cy) / fy0);
    for (double r = kStep; r < kMaxRadius; r += kStep) {
        const double r2 = r * r;
        if (!(1.0 + r2 * (3.0 * k1 + r2 * (5.0 * k2 + 7.0 * r2 * k3)) > 0.0)) {
            return true;
        }
        if (r * (1.0 + r2 * (k1 + r2 * (k2 + r2 * k3))) > far) {
            return false;
        }
    }
    return true;  // the lens never reaches the corner: it squeezes everything inside
}

bool LensModel::isCentredPinhole() const {
    return widthPx <= 0 || (!bends() && fx == fy && cx == 0.5 * widthPx && cy == 0.5 * heightPx);
}

LensModel LensModel::scaledTo(int width, int height) const {
    LensModel scaled = *this;
    if (widthPx <= 0 || heightPx <= 0) {
        return scaled;
    }
    const double sx = static_cast<double>(width) / widthPx;
    const double sy = static_cast<double>(height) / heightPx;
    scaled.widthPx = width;
    scaled.heightPx = height;
    scaled.fx *= sx;
    scaled.cx *= sx;
    scaled.fy *= sy;
    scaled.cy *= sy;
    return scaled;
}

cv::Point2d LensModel::distortNormalised(cv::Point2d p) const {
    const double r2 = p.x * p.x + p.y * p.y;
    const double radial = 1.0 + r2 * (k1 + r2 * (k2 + r2 * k3));
    return {p.x * radial + 2.0 * p1 * p.x * p.y + p2 * (r2 + 2.0 * p.x * p.x),
            p.y * radial + p1 * (r2 + 2.0 * p.y * p.y) + 2.0 * p2 * p.x * p.y};
}

cv::Point2d LensModel::undistortNormalised(cv::Point2d d) const {
    // Newton's method on distort(p) = d from p = d. OpenCV's undistortPoints
    // iterates a fixed point five times, which leaves pixels of error in a
    // wide lens's corners; Newton settles in a few steps there too.
    cv::Point2d p = d;
    for (int step = 0; step < kMaxUndistortSteps; ++step) {
        const double r2 = p.x * p.x + p.y * p.y;
        const double radial = 1.0 + r2 * (k1 + r2 * (k2 + r2 * k3));
        const double slope = k1 + r2 * (2.0 * k2 + 3.0 * r2 * k3);  // d radial / d r2
        const cv::Point2d at = distortNormalised(p);
        const double ex = at.x - d.x, ey = at.y - d.y;
        const double jxx = radial + 2.0 * p.x * p.x * slope + 2.0 * p1 * p.y + 6.0 * p2 * p.x;
        const double jxy = 2.0 * p.x * p.y * slope + 2.0 * p1 * p.x + 2.0 * p2 * p.y;
        const double jyy = radial + 2.0 * p.y * p.y * slope + 6.0 * p1 * p.y + 2.0 * p2 * p.x;
        const double det = jxx * jyy - jxy * jxy;
        if (!(std::fabs(det) > 1e-12)) {
            break;
        }
        const double sx = (jyy * ex - jxy * ey) / det;
        const double sy = (jxx * ey - jxy * ex) / det;
        p.x -= sx;
        p.y -= sy;
        if (!(std::fabs(sx) + std::fabs(sy) > kUndistortTolerance)) {
            break;
        }
    }
    return p;
}

cv::Point2d LensModel::rawFromPinhole(cv::Point2d pinhole, double focalPx) const {
    const cv::Point2d n((pinhole.x - 0.5 * widthPx) / focalPx,
                        (pinhole.y - 0.5 * heightPx) / focalPx);
    const cv::Point2d d = distortNormalised(n);
    return {fx * d.x + cx, fy * d.y + cy};
}

cv::Point2d LensModel::pinholeFromRaw(cv::Point2d raw, double focalPx) const {
    const cv::Point2d n = undistortNormalised({(raw.x - cx) / fx, (raw.y - cy) / fy});
    return {focalPx * n.x + 0.5 * widthPx, focalPx * n.y + 0.5 * heightPx};
}

}  // namespace quorvex
