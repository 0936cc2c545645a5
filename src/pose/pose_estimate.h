// Marker pose from four image corners under the pinhole camera model of
// pose/camera_model.h (principal point at the picture centre).
#pragma once

#include <opencv2/core/types.hpp>

#include "pose/camera_model.h"
#include "pose/pose_types.h"

namespace quorvex {

// corners: the images of model corners 0..3 (marker (-h,+h), (-h,-h), (+h,-h),
// (+h,+h) with h = edgeLength / 2), in centred image coordinates: pixels from
// the picture centre, x along a row, y with the stored row index.
// focalPx is the camera's focal length in pixels for the picture the corners
// come from. Writes the refined pose. Returns false when the result is not finite
// (degenerate corners); the caller must then drop the candidate.
// On false, rotation is the identity and translation zero. focalLength is in
// pixels of the picture the corners come from.
bool estimateMarkerPose(Quaternion& rotation, Vector3& translation, const cv::Point2f corners[4],
                        float edgeLength, float focalPx = CameraModel::kDesignedFocalPx);

// The closed-form first estimate alone, from the homography of the model
// square onto the corners (same corners and model as above; the translation
// comes out in the unit of edgeLength). Degenerate corners give non-finite
// values; nothing is checked here.
void poseFromHomography(Quaternion& rotation, Vector3& translation, const cv::Point2f corners[4],
                        float edgeLength, float focalLength);

// The four corners of the model square of an edge length, in marker
// coordinates (z = 0), in the corner order above.
void markerModelSquare(float edgeLength, Vector3 model[4]);

}  // namespace quorvex
