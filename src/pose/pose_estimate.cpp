#include "pose/pose_estimate.h"

#include <cmath>

#include <opencv2/core.hpp>

#include "pose/pose_homography.h"
#include "pose/pose_math.h"
#include "pose/pose_refine.h"

namespace quorvex {

namespace {

bool isFinite(const Quaternion& q, const Vector3& t) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z);
}

float columnNorm(const cv::Matx33f& m, int c) {
    return std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
}

void scaleColumn(cv::Matx33f& m, int c, float factor) {
    m(0, c) *= factor;
    m(1, c) *= factor;
    m(2, c) *= factor;
}

// Column `out` = column a x column b.
void crossColumns(cv::Matx33f& m, int a, int b, int out) {
    const float x = m(1, a) * m(2, b) - m(2, a) * m(1, b);
    const float y = m(2, a) * m(0, b) - m(0, a) * m(2, b);
    const float z = m(0, a) * m(1, b) - m(1, a) * m(0, b);
    m(0, out) = x;
    m(1, out) = y;
    m(2, out) = z;
}

void resetPose(Quaternion& rotation, Vector3& translation) {
    rotation = Quaternion{};
    translation = Vector3{};
}

}  // namespace

void markerModelSquare(float edgeLength, Vector3 model[4]) {
    const float h = edgeLength * 0.5f;
    model[0] = Vector3{-h, h, 0.0f};
    model[1] = Vector3{-h, -h, 0.0f};
    model[2] = Vector3{h, -h, 0.0f};
    model[3] = Vector3{h, h, 0.0f};
}

void poseFromHomography(Quaternion& rotation, Vector3& translation, const cv::Point2f corners[4],
                        float edgeLength, float focalLength) {
    const float h = edgeLength * 0.5f;
    const cv::Point2f square[4] = {{-h, h}, {-h, -h}, {h, -h}, {h, h}};

    // Exact transform through the four pairs, with H(2,2) = 1, solved in
    // double precision; everything after it is single precision.
    const cv::Matx33f homography(homographyFromFourPoints(square, corners));

    // Inverse camera matrix: the camera looks along -z, so the third row
    // flips the sign. M = K^-1 H is then a positive multiple of [r0 r1 t]
    // for a marker in front of the camera.
    const cv::Matx33f inverseCamera(1.0f / focalLength, 0.0f, 0.0f, 0.0f, 1.0f / focalLength, 0.0f,
                                    0.0f, 0.0f, -1.0f);
    cv::Matx33f m = inverseCamera * homography;

    const float length0 = columnNorm(m, 0);
    const float length1 = columnNorm(m, 1);
    // Reciprocal of the mean of the two norms.
    const float lambda = 2.0f / (length0 + length1);
    translation = Vector3{lambda * m(0, 2), lambda * m(1, 2), lambda * m(2, 2)};

    scaleColumn(m, 0, 1.0f / length0);
    scaleColumn(m, 1, 1.0f / length1);
    // Third axis perpendicular to the measured plane, then the second axis
    // rebuilt from it so that the frame is orthonormal and right-handed and
    // keeps the first axis exactly.
    crossColumns(m, 0, 1, 2);
    scaleColumn(m, 2, 1.0f / columnNorm(m, 2));
    crossColumns(m, 0, 2, 1);
    scaleColumn(m, 1, -1.0f);

    rotation = rotationToQuaternion(m);
}

bool estimateMarkerPose(Quaternion& rotation, Vector3& translation, const cv::Point2f corners[4],
                        float edgeLength, float focalPx) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) {
            resetPose(rotation, translation);
            return false;
        }
    }

    poseFromHomography(rotation, translation, corners, edgeLength, focalPx);
    // A degenerate square gives a non-finite first estimate; refining it
    // would only spend time on NaNs.
    if (!isFinite(rotation, translation)) {
        resetPose(rotation, translation);
        return false;
    }

    Vector3 model[4];
    markerModelSquare(edgeLength, model);
    refinePose(rotation, translation, 4, corners, model, focalPx);
    if (!isFinite(rotation, translation)) {
        resetPose(rotation, translation);
        return false;
    }
    return true;
}

}  // namespace quorvex
