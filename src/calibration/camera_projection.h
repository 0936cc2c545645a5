// The camera of the joint fit as it projects: focal lengths, principal
// point and OpenCV's radial terms k1 and k2, in picture pixels. Shared by the
// fit and by what reads the fitted camera back (the bent edges).
#pragma once

#include <opencv2/core.hpp>

namespace quorvex::calibrate {

struct Camera {
    double fx, fy, cx, cy;
    double k1, k2;
};

// Picture pixel (u, v) of a camera-frame point in front of the camera, and
// its derivatives along the point: (dU, dV) = d(u, v) / d(point).
inline cv::Point2d projectThrough(const Camera& cam, const cv::Vec3d& p, cv::Vec3d* dU = nullptr,
                                  cv::Vec3d* dV = nullptr) {
    const double iz = 1.0 / p[2];
    const double x = p[0] * iz, y = p[1] * iz;
    const double r2 = x * x + y * y;
    const double radial = 1.0 + r2 * (cam.k1 + r2 * cam.k2);
    if (dU != nullptr && dV != nullptr) {
        const double slope = cam.k1 + 2.0 * r2 * cam.k2;  // d radial / d r2
        const double dxx = radial + 2.0 * x * x * slope, dxy = 2.0 * x * y * slope;
        const double dyy = radial + 2.0 * y * y * slope;
        const cv::Vec3d dx(iz, 0.0, -x * iz), dy(0.0, iz, -y * iz);
        *dU = cam.fx * (dxx * dx + dxy * dy);
        *dV = cam.fy * (dxy * dx + dyy * dy);
    }
    return {cam.fx * x * radial + cam.cx, cam.fy * y * radial + cam.cy};
}

}  // namespace quorvex::calibrate
