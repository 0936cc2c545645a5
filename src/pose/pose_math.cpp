/*
 * Converts poses and quaternions to matrices and back, rotates vectors, and chains or inverts
 * rigid transforms. composePoses and invertPose both rest on rotateVector, whose by-value form
 * forwards to the by-reference one. rotateVector, poseToMatrix and invertPose take the quaternion
 * as unit length and do not check it, while rotationMatrix and rotationToQuaternion normalise for
 * themselves. The float[16] matrices are column-major and the cv::Matx ones are indexed (row,
 * column), so the same formula sits at transposed places in the two.
 */
#include "pose/pose_math.h"

#include <cmath>

namespace quorvex {

void poseToMatrix(MarkerPose pose, float matrix[16]) {
    const float x = pose.q.x;
    const float y = pose.q.y;
    const float z = pose.q.z;
    const float w = pose.q.w;

    // Entries 0 to 2 are where the marker's x axis ends up. For a quarter turn about z (z = w =
    // 0.7071), matrix[0] = 1 - 2 * 0.5 = 0 and matrix[1] = 2 * 0.5 = 1, so x turns into y.
    matrix[0] = 1.0f - 2.0f * (y * y + z * z);
    matrix[1] = 2.0f * (x * y + z * w);
    matrix[2] = 2.0f * (x * z - y * w);
    matrix[3] = 0.0f;

    matrix[4] = 2.0f * (x * y - z * w);
    matrix[5] = 1.0f - 2.0f * (x * x + z * z);
    matrix[6] = 2.0f * (y * z + x * w);
    matrix[7] = 0.0f;

    matrix[8] = 2.0f * (x * z + y * w);
    matrix[9] = 2.0f * (y * z - x * w);
    matrix[10] = 1.0f - 2.0f * (x * x + y * y);
    matrix[11] = 0.0f;

    matrix[12] = pose.t.x;
    matrix[13] = pose.t.y;
    matrix[14] = pose.t.z;
    matrix[15] = 1.0f;
}

void rowRotationToMatrix(const float position[3], const float rotation[12], float matrix[16]) {
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Rows of the source become columns of the target: row 1, column 2 is read from
            // rotation[6] and written to matrix[9].
            matrix[4 * column + row] = rotation[4 * row + column];
        }
        matrix[4 * column + 3] = 0.0f;
        matrix[12 + column] = position[column];
    }
    matrix[15] = 1.0f;
}

cv::Matx33d rotationMatrix(const Quaternion& q) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    // Dividing by a zero length would fill the matrix with NaN. When it is skipped, every product
    // below is 0 and the ones on the diagonal remain.
    if (n > 0) {
        x /= n;
        y /= n;
        z /= n;
        w /= n;
    }
    return cv::Matx33d(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w),
                       2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                       2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y));
}

void rotateVector(const Quaternion& q, const Vector3& v, Vector3& out) {
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    // Copy the input first: `out` may alias `v`.
    const float vx = v.x;
    const float vy = v.y;
    const float vz = v.z;

    // The diagonal factor 2(w² + x²) - 1 equals 1 - 2(y² + z²) only at unit length. With q = (0,
    // 0, 0, 2) it scales the vector by 7, where the sandwich product would scale it by 4.
    out.x = (2.0f * (w * w + x * x) - 1.0f) * vx + 2.0f * (x * y - w * z) * vy +
            2.0f * (x * z + w * y) * vz;
    out.y = 2.0f * (x * y + w * z) * vx + (2.0f * (w * w + y * y) - 1.0f) * vy +
            2.0f * (y * z - w * x) * vz;
    out.z = 2.0f * (x * z - w * y) * vx + 2.0f * (y * z + w * x) * vy +
            (2.0f * (w * w + z * z) - 1.0f) * vz;
}

Vector3 rotateVector(Quaternion q, Vector3 v) {
    Vector3 out;
    rotateVector(q, v, out);
    return out;
}

MarkerPose composePoses(MarkerPose first, MarkerPose second) {
    const Quaternion& a = first.q;
    const Quaternion& b = second.q;

    // second(first(p)) = b(a p + first.t) + second.t, so the first translation must be turned by b
    // before the second is added. With first.t = (1, 0, 0), a quarter turn about z in b and
    // second.t = (0, 0, 5), the result is (0, 1, 5).
    const Vector3 moved = rotateVector(b, first.t);

    MarkerPose out;
    out.t.x = moved.x + second.t.x;
    out.t.y = moved.y + second.t.y;
    out.t.z = moved.z + second.t.z;
    // Hamilton product b * a: rotate by a first, then by b.
    out.q.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
    out.q.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
    out.q.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
    out.q.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
    return out;
}

MarkerPose invertPose(MarkerPose pose) {
    // Solving p' = q p + t for p gives q* p' - q* t. The conjugate q* is the inverse rotation only
    // for a unit quaternion.
    const Quaternion conjugate{-pose.q.x, -pose.q.y, -pose.q.z, pose.q.w};
    const Vector3 back = rotateVector(conjugate, pose.t);
    return MarkerPose{{-back.x, -back.y, -back.z}, conjugate};
}

Quaternion rotationToQuaternion(const cv::Matx33f& m) {
    // For a rotation matrix these four values are 4w² - 1, 4x² - 1, 4y² - 1 and 4z² - 1. They add
    // up to zero, so apart from rounding the largest is at least 0, its square root at least 1 and
    // the divisor in the chosen case at least 2.
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    const float c0 = m(0, 0) - m(1, 1) - m(2, 2);
    const float c1 = m(1, 1) - m(0, 0) - m(2, 2);
    const float c2 = m(2, 2) - m(0, 0) - m(1, 1);

    // Largest candidate with strict comparisons: on a tie the earlier one
    // stays (the trace beats c0, the current choice beats c1 and c2).
    enum class Path { kTrace, kX, kY, kZ };
    Path path = Path::kTrace;
    float best = trace;
    // A half turn about x, diag(1, -1, -1), has trace -1 and c0 = 3. The trace path would divide
    // by w = 0, whereas kX gives x = 0.5 * sqrt(4) = 1 and zero for the rest.
    if (c0 > trace) {
        path = Path::kX;
        best = c0;
    }
    if (c1 > best) {
        path = Path::kY;
        best = c1;
    }
    if (c2 > best) {
        path = Path::kZ;
        best = c2;
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    switch (path) {
        case Path::kTrace:
            w = 0.5f * std::sqrt(trace + 1.0f);
            x = (m(2, 1) - m(1, 2)) / (4.0f * w);
            y = (m(0, 2) - m(2, 0)) / (4.0f * w);
            z = (m(1, 0) - m(0, 1)) / (4.0f * w);
            break;
        case Path::kX:
            x = 0.5f * std::sqrt(c0 + 1.0f);
            w = (m(2, 1) - m(1, 2)) / (4.0f * x);
            y = (m(0, 1) + m(1, 0)) / (4.0f * x);
            z = (m(0, 2) + m(2, 0)) / (4.0f * x);
            break;
        case Path::kY:
            y = 0.5f * std::sqrt(c1 + 1.0f);
            w = (m(0, 2) - m(2, 0)) / (4.0f * y);
            x = (m(0, 1) + m(1, 0)) / (4.0f * y);
            z = (m(2, 1) + m(1, 2)) / (4.0f * y);
            break;
        case Path::kZ:
            z = 0.5f * std::sqrt(c2 + 1.0f);
            w = (m(1, 0) - m(0, 1)) / (4.0f * z);
            x = (m(0, 2) + m(2, 0)) / (4.0f * z);
            y = (m(2, 1) + m(1, 2)) / (4.0f * z);
            break;
    }

    // A matrix that is only roughly orthonormal gives a quaternion slightly off unit length, which
    // rotateVector would turn into a distorted rotation.
    const float s = std::sqrt(1.0f / (x * x + y * y + z * z + w * w));
    return Quaternion{x * s, y * s, z * s, w * s};
}

Quaternion axisAngleQuaternion(Vector3 axis, float radians) {
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Quaternion q;
    if (len <= 0.0f) {
        return q;
    }
    // One factor holds both the half-angle sine and the scaling of the axis to unit length: axis
    // (0, 0, 2) with a turn of pi gives s = 0.5 and z = 1.
    float s = std::sin(radians * 0.5f) / len;
    q.x = axis.x * s;
    q.y = axis.y * s;
    q.z = axis.z * s;
    q.w = std::cos(radians * 0.5f);
    return q;
}

// Same Hamilton product as in composePoses, where the later rotation is the left operand: the
// arguments (second.q, first.q) give the rotation of composePoses(first, second).
Quaternion multiplyQuaternions(const Quaternion& a, const Quaternion& b) {
    Quaternion r;
    r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    return r;
}

}  // namespace quorvex
