// Refinement of a marker pose by damped Gauss-Newton (Levenberg-Marquardt)
// on the reprojection error of the model points, in pixels, under the fixed
// pinhole camera: a camera-frame point (X, Y, Z) is seen at the centred image
// point u = -f X / Z, v = -f Y / Z.
#pragma once

#include <opencv2/core/types.hpp>

#include "pose/pose_types.h"

namespace quorvex {

// Most points refinePose works on; its working matrices are fixed-size
// locals of this many points, so a refinement costs no heap allocation.
constexpr int kMaxRefinePoints = 4;

// For each point i: residuals[2i], residuals[2i + 1] = observed minus
// predicted image point (u, v) of model[i] under (rotation, translation).
// Returns the sum of squared residuals, accumulated in single precision;
// 0 for n <= 0. residuals holds 2n floats.
float reprojectionError(float residuals[], const Vector3 model[], const cv::Point2f observations[],
                        int n, const Quaternion& rotation, const Vector3& translation,
                        float focalLength);

// The two rows (u row first, then v row) of the derivative of the projected
// point with respect to the parameters (qx, qy, qz, qw, tx, ty, tz), for the
// point q P q* + t (the quaternion sandwich, which scales the point by |q|^2).
void projectionJacobian(float rows[14], const float params[7], const Vector3& point,
                        float focalLength);

// Three damped Gauss-Newton steps from the pose in (rotation, translation),
// which receives the last accepted pose (or keeps the start pose when every
// step raised the error). observations[i] is the image of model[i].
// Works on 1..kMaxRefinePoints points; with any other n the pose is left as
// it is.
void refinePose(Quaternion& rotation, Vector3& translation, int n, const cv::Point2f observations[],
                const Vector3 model[], float focalLength);

}  // namespace quorvex
