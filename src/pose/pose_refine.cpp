/*
 * Improves a pose by damped least squares on its image error. refinePose scores the start pose
 * with reprojectionError, then in each round fills the Jacobian through projectionJacobian, solves
 * for a step, brings the trial quaternion back to unit length and scores the trial. Only a trial
 * with a lower error replaces the current pose. The parameters, residuals and error describe the
 * same pose, so they have to change together.
 */
#include "pose/pose_refine.h"

#include <cmath>

#include <opencv2/core.hpp>

#include "pose/pose_math.h"

namespace quorvex {

namespace {

// Four quaternion components and three for translation, one more than the six freedoms of a rigid
// pose. The spare direction, scaling q and t together, leaves the image unchanged, so the undamped
// normal matrix is singular at any pose.
constexpr int kParams = 7;
constexpr int kMaxRows = 2 * kMaxRefinePoints;
constexpr int kIterations = 3;

using Jacobian = cv::Matx<float, kMaxRows, kParams>;
using Residuals = cv::Matx<float, kMaxRows, 1>;
using Normal = cv::Matx<float, kParams, kParams>;
using Step = cv::Matx<float, kParams, 1>;

}  // namespace

float reprojectionError(float residuals[], const Vector3 model[], const cv::Point2f observations[],
                        int n, const Quaternion& rotation, const Vector3& translation,
                        float focalLength) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        Vector3 p;
        rotateVector(rotation, model[i], p);
        p.x += translation.x;
        p.y += translation.y;
        p.z += translation.z;
        // Visible points have negative z, so the minus sign keeps the picture upright: f = 500 and
        // p = (0.1, 0, -1) give pu = 50.
        const float pu = -focalLength * p.x / p.z;
        const float pv = -focalLength * p.y / p.z;
        const float ru = observations[i].x - pu;
        const float rv = observations[i].y - pv;
        residuals[2 * i] = ru;
        residuals[2 * i + 1] = rv;
        sum += ru * ru + rv * rv;
    }
    return sum;
}

void projectionJacobian(float rows[14], const float params[7], const Vector3& point,
                        float focalLength) {
    const float x = params[0];
    const float y = params[1];
    const float z = params[2];
    const float w = params[3];
    const float tx = params[4];
    const float ty = params[5];
    const float tz = params[6];
    const float px = point.x;
    const float py = point.y;
    const float pz = point.z;
    const float f = focalLength;

    // (-a, b1, b2, b3) is the product of the quaternion and the point, scalar part first. The
    // derivatives of the rotated point are plus or minus twice these four values, so they are
    // reused in both rows below.
    const float a = x * px + y * py + z * pz;
    const float b1 = w * px + y * pz - z * py;
    const float b2 = w * py + z * px - x * pz;
    const float b3 = w * pz + x * py - y * px;

    // This is the full sandwich product, which matches rotateVector only for a unit quaternion.
    // Residuals and derivatives therefore agree only while the parameters passed in hold one.
    const float xc = a * x + w * b1 - z * b2 + y * b3 + tx;
    const float yc = a * y + w * b2 + z * b1 - x * b3 + ty;
    const float zc = a * z + w * b3 - y * b1 + x * b2 + tz;
    const float d = -zc;

    const float pu = f * xc;
    const float pv = f * yc;
    const float d2 = d * d;

    float* u = rows;
    // Quotient rule on pu / d: the first term comes from the change of xc, the second from the
    // change of d = -zc. Here pu and pv are numerators not yet divided by d, unlike those in
    // reprojectionError.
    u[0] = 2.0f * f * a / d + 2.0f * b2 * pu / d2;
    u[1] = 2.0f * f * b3 / d - 2.0f * b1 * pu / d2;
    u[2] = -2.0f * f * b2 / d + 2.0f * a * pu / d2;
    u[3] = 2.0f * f * b1 / d + 2.0f * b3 * pu / d2;
    u[4] = f / d;
    u[5] = 0.0f;
    u[6] = pu / d2;

    float* v = rows + kParams;
    v[0] = -2.0f * f * b3 / d + 2.0f * b2 * pv / d2;
    v[1] = 2.0f * f * a / d - 2.0f * b1 * pv / d2;
    v[2] = 2.0f * f * b1 / d + 2.0f * a * pv / d2;
    v[3] = 2.0f * f * b2 / d + 2.0f * b3 * pv / d2;
    v[4] = 0.0f;
    v[5] = f / d;
    v[6] = pv / d2;
}

void refinePose(Quaternion& rotation, Vector3& translation, int n, const cv::Point2f observations[],
                const Vector3 model[], float focalLength) {
    // The matrices have eight rows, two per point, so a fifth point would be written past their
    // end.
    if (n <= 0 || n > kMaxRefinePoints) {
        return;
    }

    // Parameter order: qx, qy, qz, qw, tx, ty, tz. Rows past 2n stay zero and
    // add nothing to the normal equations.
    Step p(rotation.x, rotation.y, rotation.z, rotation.w, translation.x, translation.y,
           translation.z);
    Residuals r = Residuals::zeros();
    Residuals trialResiduals = Residuals::zeros();
    float error =
        reprojectionError(r.val, model, observations, n, rotation, translation, focalLength);
    float damping = 1.0f;

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        Jacobian jacobian = Jacobian::zeros();
        for (int i = 0; i < n; ++i) {
            // Matx stores its values row by row, so point 3 begins at element 2 * 3 * 7 = 42 and
            // its v row at 49.
            projectionJacobian(&jacobian.val[2 * i * kParams], p.val, model[i], focalLength);
        }

        Normal normal = jacobian.t() * jacobian;
        // The residual is observed minus predicted and the Jacobian is that of the prediction, so
        // this vector points downhill and delta is added, not subtracted.
        const Step gradient = jacobian.t() * r;
        for (int k = 0; k < kParams; ++k) {
            // Lifts the singular direction off zero and shortens the step; the larger the damping,
            // the smaller the move.
            normal(k, k) += damping;
        }
        Step delta;
        cv::solve(normal, gradient, delta, cv::DECOMP_SVD);

        Quaternion trialRotation{p(0) + delta(0), p(1) + delta(1), p(2) + delta(2),
                                 p(3) + delta(3)};
        const float lengthSquared =
            trialRotation.x * trialRotation.x + trialRotation.y * trialRotation.y +
            trialRotation.z * trialRotation.z + trialRotation.w * trialRotation.w;
        // Under the sandwich product, (q / |q|, t / |q|^2) projects every
        // point where (q, t) does.
        const float inverseLength = 1.0f / std::sqrt(lengthSquared);
        trialRotation.x *= inverseLength;
        trialRotation.y *= inverseLength;
        trialRotation.z *= inverseLength;
        trialRotation.w *= inverseLength;
        // A trial quaternion of length 2 scales the rotated point by 4. Dividing the translation
        // by 4 as well moves the whole point along its viewing ray, so its image stays put.
        const float inverseSquare = 1.0f / lengthSquared;
        const Vector3 trialTranslation{(p(4) + delta(4)) * inverseSquare,
                                       (p(5) + delta(5)) * inverseSquare,
                                       (p(6) + delta(6)) * inverseSquare};

        const float trialError = reprojectionError(trialResiduals.val, model, observations, n,
                                                   trialRotation, trialTranslation, focalLength);
        // A NaN error compares false and is rejected like a larger one.
        if (trialError < error) {
            p = Step(trialRotation.x, trialRotation.y, trialRotation.z, trialRotation.w,
                     trialTranslation.x, trialTranslation.y, trialTranslation.z);
            r = trialResiduals;
            error = trialError;
            damping *= 0.1f;
        } else {
            // The pose is unchanged, so the next round builds the same Jacobian but takes a
            // shorter step. Three rejections in a row try dampings of 1, 10 and 100.
            damping *= 10.0f;
        }
    }

    rotation = Quaternion{p(0), p(1), p(2), p(3)};
    translation = Vector3{p(4), p(5), p(6)};
}

}  // namespace quorvex
