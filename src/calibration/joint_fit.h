// The focal length, optionally the lens's k1 and k2 (OpenCV's radial model),
// and every card view's pose refined together: the Levenberg-Marquardt
// minimum of the sum of squared reprojection errors; the principal point
// fitted too, or held where the caller puts it (by default the picture's
// centre). A view with side points is fitted by them, each point's distance
// from its side's image (a curve through the lens); a view without, by its
// corners.
//
// Each view's six pose parameters touch only that view's residuals, so the
// normal equations are block-diagonal but for the shared terms' rows.
// Eliminating the poses (the Schur complement) leaves a system of the shared
// terms alone (at most six), and a step costs a 6 x 6 solve per view.
#pragma once

#include <opencv2/core/types.hpp>
#include <vector>

#include "calibration/calibration.h"

namespace quorvex::calibrate {

struct JointFit {
    bool converged = false;  // false: the start was unusable (a view behind the camera)
    // Focal length in picture pixels; with the two apart, focalPx[0] is along
    // the rows (x) and focalPx[1] along the columns (y), else both are equal.
    double focalPx[2] = {0.0, 0.0};
    // Standard deviation of each focal length from the fit: the inverse of
    // the reduced normal matrix scaled by the residual variance (corners), or
    // from how the views' pulls on it spread (side points).
    double focalSdPx[2] = {0.0, 0.0};
    // Standard deviation of focalPx[0] - focalPx[1] (two apart only).
    double differenceSdPx = 0.0;
    // The lens's radial terms (0 unless fitted), their standard deviations
    // and covariance.
    double k1 = 0.0, k2 = 0.0;
    double k1Sd = 0.0, k2Sd = 0.0, k1k2Covariance = 0.0;
    // The principal point (stored-frame pixels), and its standard deviations
    // when fitted (0 when held).
    double cx = 0.0, cy = 0.0;
    double cxSd = 0.0, cySd = 0.0;
    bool principalFitted = false;
    double rmsPx = 0.0;             // over every point fitted (corner or side point)
    std::vector<double> viewRmsPx;  // each view's, in the order given
    // Each view's pose (Rodrigues vector, card centre; card frame to camera
    // frame, y along the stored rows), in the order given.
    std::vector<cv::Vec3d> rotations, translations;
    int iterations = 0;
};

// Where the principal point starts (stored-frame pixels; negative: the
// picture's centre), and whether the fit moves it or holds it there.
struct Principal {
    double x = -1.0, y = -1.0;
    bool fitted = false;
};

// Refines from focalGuessPx (picture pixels; each view's start is its own
// best pose for that camera). `apart` fits the focal lengths along x and y
// separately (pixels that are not square); `lens` fits k1 and k2 too, from
// k1Start and k2Start; `principal` places the principal point, and fits it.
// Needs at least two views.
JointFit fitJointly(const std::vector<CardView>& views, cv::Size pictureSize, double focalGuessPx,
                    bool apart, bool lens = false, double k1Start = 0.0, double k2Start = 0.0,
                    const Principal& principal = Principal());

}  // namespace quorvex::calibrate
