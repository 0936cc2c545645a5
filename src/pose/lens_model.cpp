#include "pose/lens_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pose/camera_model.h"

namespace quorvex {
namespace {

constexpr int kMaxUndistortSteps = 50;
// Steps stop when the estimate moves less than this (normalised units,
// about 1e-7 px at a 1000 px focal length).
constexpr double kUndistortTolerance = 1e-10;

// A corner straightened by undoing the lens must come back through it to
// within this (normalised units), or the lens cannot be undone there.
constexpr double kUndoneTolerance = 1e-6;

}  // namespace

bool squarePixels(double fxPx, double fyPx) {
    return std::fabs(fxPx - fyPx) <= kMaxAspectDifference * 0.5 * (fxPx + fyPx);
}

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

double LensModel::cornerScale() const {
    const double corners[4][2] = {
        {0.0, 0.0}, {1.0 * widthPx, 0.0}, {0.0, 1.0 * heightPx}, {1.0 * widthPx, 1.0 * heightPx}};
    double extreme = 1.0;
    for (const auto& corner : corners) {
        const cv::Point2d seen((corner[0] - cx) / fx, (corner[1] - cy) / fy);
        const double distance = std::hypot(seen.x, seen.y);
        if (!(distance > 0.0)) {
            continue;  // the principal point on the corner: nothing to move
        }
        const cv::Point2d straight = undistortNormalised(seen);
        const cv::Point2d back = distortNormalised(straight);
        if (!(std::hypot(back.x - seen.x, back.y - seen.y) <=
              kUndoneTolerance * (1.0 + distance))) {
            return 0.0;
        }
        const double scale = std::hypot(straight.x, straight.y) / distance;
        if (std::max(scale, 1.0 / scale) > std::max(extreme, 1.0 / extreme)) {
            extreme = scale;
        }
    }
    return extreme;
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

std::string cameraRefusal(const LensModel& lens) {
    char reason[200] = "";
    if (lens.widthPx <= 0 || lens.heightPx <= 0) {
        return "";
    }
    const double focal = lens.meanFocalPx() * CameraModel::kDesignedWidthPx / lens.widthPx;
    if (!(focal >= CameraModel::kMinFocalPx && focal <= CameraModel::kMaxFocalPx)) {
        std::snprintf(reason, sizeof reason,
                      "its focal length %.1f px (for a picture %d pixels wide) is outside what "
                      "the game takes (%.0f to %.0f px)",
                      focal, CameraModel::kDesignedWidthPx, CameraModel::kMinFocalPx,
                      CameraModel::kMaxFocalPx);
        return reason;
    }
    if (!squarePixels(lens.fx, lens.fy)) {
        std::snprintf(reason, sizeof reason,
                      "its focal lengths across (%.1f px) and up (%.1f px) are %.1f %% apart "
                      "(square pixels differ by at most %.0f %%)",
                      lens.fx, lens.fy, 200.0 * std::fabs(lens.fx - lens.fy) / (lens.fx + lens.fy),
                      100.0 * kMaxAspectDifference);
        return reason;
    }
    if (lens.foldsWithinPicture()) {
        return "its lens folds the picture over before the picture's farthest corner";
    }
    const double scale = lens.cornerScale();
    if (!(scale > 0.0)) {
        return "its lens cannot be undone at the picture's corners";
    }
    if (!(scale >= 1.0 / kMaxCornerScale && scale <= kMaxCornerScale)) {
        std::snprintf(reason, sizeof reason,
                      "its lens takes the picture's corner to %.2f times its distance from the "
                      "centre (a lens the cards can measure keeps it within %.1f to %.0f times)",
                      scale, 1.0 / kMaxCornerScale, kMaxCornerScale);
        return reason;
    }
    return "";
}

}  // namespace quorvex
