// Rotation arithmetic on poses: free functions on plain values that keep no
// state, allocate nothing and never fail.
#pragma once

#include <opencv2/core/matx.hpp>

#include "pose/pose_types.h"

namespace quorvex {

// Column-major OpenGL matrix: upper-left 3x3 is R(q), last column the translation.
void poseToMatrix(MarkerPose pose, float matrix[16]);
// The same for a position (3) and a rotation in the 3 x 4 row layout of
// rigid-body engines (element (row, column) at 4 * row + column; the fourth
// entry of each row is ignored).
void rowRotationToMatrix(const float position[3], const float rotation[12], float matrix[16]);

// R(q) of the quaternion scaled to unit length first (a zero quaternion gives
// the identity), element (row, column), in double precision: for synthetic
// views that need exact projections of poses that may not be normalised.
cv::Matx33d rotationMatrix(const Quaternion& q);

// The vector rotated by the quaternion (by value, and by reference for the
// reprojection loop; same arithmetic).
Vector3 rotateVector(Quaternion q, Vector3 v);
void rotateVector(const Quaternion& q, const Vector3& v, Vector3& out);

// The transform that applies `first`, then `second`.
MarkerPose composePoses(MarkerPose first, MarkerPose second);
MarkerPose invertPose(MarkerPose pose);

// Unit quaternion of a rotation matrix, element (row, column).
Quaternion rotationToQuaternion(const cv::Matx33f& m);

// A unit quaternion for a turn of `radians` about `axis` (need not be unit
// length; a zero axis gives the identity), and the product a * b (b applied
// first). For building poses of scenes and tests.
Quaternion axisAngleQuaternion(Vector3 axis, float radians);
Quaternion multiplyQuaternions(const Quaternion& a, const Quaternion& b);

}  // namespace quorvex
