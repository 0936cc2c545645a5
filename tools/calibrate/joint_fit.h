// The focal length and every card view's pose refined together: the
// Levenberg-Marquardt minimum of the sum of squared reprojection errors of
// all corners, with the principal point at the picture's centre and no lens
// distortion.
//
// Each view's six pose parameters touch only that view's eight residuals, so
// the normal equations are block-diagonal but for the focal lengths' rows.
// Eliminating the poses (the Schur complement) leaves a system of one unknown
// (two with the focal lengths apart), and a step costs a 6 x 6 solve per view.
#pragma once

#include <opencv2/core/types.hpp>
#include <vector>

#include "calibration.h"

namespace quorvex::calibrate {

struct JointFit {
    bool converged = false;  // false: the start was unusable (a view behind the camera)
    // Focal length in picture pixels; with the two apart, focalPx[0] is along
    // the rows (x) and focalPx[1] along the columns (y), else both are equal.
    double focalPx[2] = {0.0, 0.0};
    // Standard deviation of each focal length from the fit: the inverse of
    // the reduced normal matrix scaled by the residual variance.
    double focalSdPx[2] = {0.0, 0.0};
    // Standard deviation of focalPx[0] - focalPx[1] (two apart only).
    double differenceSdPx = 0.0;
    double rmsPx = 0.0;             // over every corner
    std::vector<double> viewRmsPx;  // each view's, in the order given
    int iterations = 0;
};

// Refines from focalGuessPx (picture pixels; each view's start is its own
// best pose for that focal length). `apart` fits the focal lengths along x and
// y separately (pixels that are not square). Needs at least two views.
JointFit fitJointly(const std::vector<CardView>& views, cv::Size pictureSize, double focalGuessPx,
                    bool apart);

}  // namespace quorvex::calibrate
