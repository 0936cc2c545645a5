// Marker pose from four image corners under the fixed pinhole camera
// (focal length 400 px, principal point at the picture centre).
#pragma once

#include <opencv2/core/types.hpp>

#include "pose/pose_types.h"

namespace quorvex {

// Focal length of the camera model, in pixels.
constexpr float kFocalLengthPx = 400.0f;

// corners: the images of model corners 0..3 (marker (-h,+h), (-h,-h), (+h,-h),
// (+h,+h) with h = edgeLength / 2), in centred image coordinates: pixels from
// the picture centre, x along a row, y with the stored row index.
// Writes the refined pose. Returns false when the result is not finite
// (degenerate corners); the caller must then drop the candidate.
bool estimateMarkerPose(Quaternion& rotation, Vector3& translation, const cv::Point2f corners[4],
                        float edgeLength);

}  // namespace quorvex
