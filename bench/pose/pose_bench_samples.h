// Random marker views for the pose benchmarks: true poses in front of the
// camera, their exact corners through the camera model, noisy copies, and the
// same views converted for OpenCV's solvePnP.
#pragma once

#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "pose/pose_types.h"

namespace quorvex::bench {

struct PoseSample {
    float edge = 0.0f;       // marker edge length, metres
    Quaternion rotation;     // true rotation, marker to camera
    Vector3 translation;     // true position of the marker centre
    float tiltDeg = 0.0f;    // angle between the marker normal and the optical axis
    cv::Point2f corners[4];  // exact image corners, centred pixels, y up
};

// `count` views per edge length of 0.05 and 0.08 m, 0.3 to 0.8 m deep, tilted
// up to 60 degrees, turned any amount in their own plane, whole square inside
// a 640 x 480 picture. Deterministic for a seed.
std::vector<PoseSample> makeSamples(int countPerEdge, unsigned seed);

// The corners with independent Gaussian noise of `sigmaPx` on each coordinate.
void addNoise(const cv::Point2f in[4], float sigmaPx, std::mt19937& rng, cv::Point2f out[4]);

// OpenCV's view of one marker: object points in the order SOLVEPNP_IPPE_SQUARE
// wants them ((-h, h), (h, h), (h, -h), (-h, -h)) and the matching image
// points in OpenCV's pixel frame (y down, camera looking along +z).
struct OpenCvView {
    std::vector<cv::Point3f> object;
    std::vector<cv::Point2f> image;
};
OpenCvView toOpenCv(const cv::Point2f corners[4], float edge);

// The camera matrix of our camera model for OpenCV (principal point at 0, 0).
cv::Matx33d openCvCameraMatrix();

// solvePnP with SOLVEPNP_IPPE_SQUARE, turned back into our camera frame.
// Returns false when OpenCV finds no pose.
bool solveIppeSquare(const OpenCvView& view, Quaternion& rotation, Vector3& translation);

// Rotation angle in degrees between two rotations, and the distance between
// two translations relative to the length of the true one.
double rotationErrorDeg(const Quaternion& estimate, const Quaternion& truth);
double relativeTranslationError(const Vector3& estimate, const Vector3& truth);

}  // namespace quorvex::bench
