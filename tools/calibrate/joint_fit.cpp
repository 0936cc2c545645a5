#include "joint_fit.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace quorvex::calibrate {
namespace {

constexpr int kMaxIterations = 100;
constexpr double kStartDamping = 1e-3;
constexpr double kMinDamping = 1e-12;
constexpr double kMaxDamping = 1e12;
// The fit has converged when a step lowers the squared error by less than
// this fraction of it.
constexpr double kRelativeDecrease = 1e-12;

using Matx62d = cv::Matx<double, 6, 2>;
using Vec6d = cv::Vec<double, 6>;

struct Pose {
    cv::Vec3d r;  // Rodrigues vector, card frame to camera frame
    cv::Vec3d t;  // card centre in the camera frame, metres
};

// One view's share of the normal equations: poses P, focal lengths F.
struct ViewSystem {
    cv::Matx66d jpjp;  // Jp' Jp
    Matx62d jpjf;      // Jp' Jf
    cv::Matx22d jfjf;  // Jf' Jf
    Vec6d jpr;         // Jp' r
    cv::Vec2d jfr;     // Jf' r
};

struct Camera {
    double fx, fy, cx, cy;
};

// The view's squared reprojection error (px^2), and its normal equations when
// `system` is given. False when a corner lies behind the camera. The residual
// is projected minus found; with `apart` false the one focal length's column
// is the first and the second stays zero.
bool evaluate(const CardView& view, const Pose& pose, const Camera& cam, bool apart,
              double& squares, ViewSystem* system) {
    cv::Matx33d rotation;
    cv::Matx<double, 3, 9> dRotation;  // d R(row-major) / d r
    cv::Rodrigues(pose.r, rotation, dRotation);
    const double h = 0.5 * view.edgeLength;
    const cv::Vec3d model[4] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
    squares = 0.0;
    if (system != nullptr) {
        *system = ViewSystem{cv::Matx66d::zeros(), Matx62d::zeros(), cv::Matx22d::zeros(),
                             Vec6d::all(0.0), cv::Vec2d::all(0.0)};
    }
    for (int k = 0; k < 4; ++k) {
        const cv::Vec3d p = rotation * model[k] + pose.t;
        if (!(p[2] > 0.0)) {
            return false;
        }
        const double iz = 1.0 / p[2];
        const double x = p[0] * iz, y = p[1] * iz;
        const double res[2] = {cam.fx * x + cam.cx - view.corners[k].x,
                               cam.fy * y + cam.cy - view.corners[k].y};
        squares += res[0] * res[0] + res[1] * res[1];
        if (system == nullptr) {
            continue;
        }
        // d(u, v) / d(point in the camera frame).
        const cv::Vec3d dU(cam.fx * iz, 0.0, -cam.fx * x * iz);
        const cv::Vec3d dV(0.0, cam.fy * iz, -cam.fy * y * iz);
        Vec6d rows[2];
        for (int i = 0; i < 3; ++i) {
            cv::Vec3d dp;  // d(point) / d r_i
            for (int a = 0; a < 3; ++a) {
                dp[a] = dRotation(i, 3 * a) * model[k][0] + dRotation(i, 3 * a + 1) * model[k][1] +
                        dRotation(i, 3 * a + 2) * model[k][2];
            }
            rows[0][i] = dU.dot(dp);
            rows[1][i] = dV.dot(dp);
            rows[0][3 + i] = dU[i];
            rows[1][3 + i] = dV[i];
        }
        const cv::Vec2d focalRows[2] = {cv::Vec2d(x, 0.0),
                                        apart ? cv::Vec2d(0.0, y) : cv::Vec2d(y, 0.0)};
        for (int m = 0; m < 2; ++m) {
            system->jpjp += rows[m] * rows[m].t();
            system->jpjf += rows[m] * focalRows[m].t();
            system->jfjf += focalRows[m] * focalRows[m].t();
            system->jpr += rows[m] * res[m];
            system->jfr += focalRows[m] * res[m];
        }
    }
    return true;
}

Camera cameraOf(const double focal[2], cv::Size size) {
    return {focal[0], focal[1], 0.5 * size.width, 0.5 * size.height};
}

// Sum of squared errors of every view; +inf when a view is unusable.
double totalSquares(const std::vector<CardView>& views, const std::vector<Pose>& poses,
                    const Camera& cam, std::vector<double>* viewSquares = nullptr) {
    double total = 0.0;
    for (size_t i = 0; i < views.size(); ++i) {
        double squares = 0.0;
        if (!evaluate(views[i], poses[i], cam, false, squares, nullptr)) {
            return INFINITY;
        }
        total += squares;
        if (viewSquares != nullptr) {
            viewSquares->push_back(squares);
        }
    }
    return total;
}

// The damped pose block of one view: U + lambda diag(U), kept invertible.
cv::Matx66d damped(const cv::Matx66d& u, double lambda) {
    cv::Matx66d a = u;
    for (int d = 0; d < 6; ++d) {
        a(d, d) += lambda * u(d, d) + 1e-15 * (1.0 + u(d, d));
    }
    return a;
}

// The reduced matrix S = V - sum W' U^-1 W of the focal lengths (undamped);
// the one focal length's S sits in S(0, 0).
cv::Matx22d reducedMatrix(const std::vector<ViewSystem>& systems) {
    cv::Matx22d s = cv::Matx22d::zeros();
    for (const ViewSystem& v : systems) {
        const Matx62d uInvW = damped(v.jpjp, 0.0).solve(v.jpjf, cv::DECOMP_CHOLESKY);
        s += v.jfjf - v.jpjf.t() * uInvW;
    }
    return s;
}

}  // namespace

JointFit fitJointly(const std::vector<CardView>& views, cv::Size size, double focalGuessPx,
                    bool apart) {
    JointFit fit;
    const size_t n = views.size();
    const int unknowns = apart ? 2 : 1;
    if (n < 2 || !(focalGuessPx > 0.0)) {
        return fit;
    }
    double focal[2] = {focalGuessPx, focalGuessPx};
    // Each view starts from its own best pose for the guessed focal length.
    std::vector<Pose> poses(n);
    {
        const cv::Matx33d k(focalGuessPx, 0, 0.5 * size.width, 0, focalGuessPx, 0.5 * size.height,
                            0, 0, 1);
        const cv::Mat none;
        for (size_t i = 0; i < n; ++i) {
            const float h = 0.5f * views[i].edgeLength;
            const std::vector<cv::Point3f> object = {
                {-h, h, 0.0f}, {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}};
            const std::vector<cv::Point2f> image(views[i].corners, views[i].corners + 4);
            cv::Mat r, t;
            cv::solvePnP(object, image, k, none, r, t, false, cv::SOLVEPNP_IPPE);
            cv::solvePnPRefineLM(object, image, k, none, r, t);
            poses[i].r = cv::Vec3d(r.ptr<double>());
            poses[i].t = cv::Vec3d(t.ptr<double>());
        }
    }
    double cost = totalSquares(views, poses, cameraOf(focal, size));
    if (!std::isfinite(cost)) {
        return fit;
    }
    std::vector<ViewSystem> systems(n);
    std::vector<Pose> trial(n);
    std::vector<Matx62d> uInvW(n);
    std::vector<Vec6d> uInvG(n);
    double lambda = kStartDamping;
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations && !converged; ++iteration) {
        fit.iterations = iteration + 1;
        cv::Matx22d v = cv::Matx22d::zeros();
        cv::Vec2d g = cv::Vec2d::all(0.0);
        for (size_t i = 0; i < n; ++i) {
            double squares = 0.0;
            evaluate(views[i], poses[i], cameraOf(focal, size), apart, squares, &systems[i]);
            v += systems[i].jfjf;
            g += systems[i].jfr;
        }
        bool stepped = false;
        while (!stepped && lambda < kMaxDamping) {
            // Eliminate the poses: S df = g_f - sum W' A^-1 g_p.
            cv::Matx22d s = v;
            cv::Vec2d rhs = g;
            for (int d = 0; d < 2; ++d) {
                s(d, d) += lambda * v(d, d);
            }
            for (size_t i = 0; i < n; ++i) {
                const cv::Matx66d a = damped(systems[i].jpjp, lambda);
                uInvW[i] = a.solve(systems[i].jpjf, cv::DECOMP_CHOLESKY);
                uInvG[i] = a.solve(systems[i].jpr, cv::DECOMP_CHOLESKY);
                s -= systems[i].jpjf.t() * uInvW[i];
                rhs -= systems[i].jpjf.t() * uInvG[i];
            }
            if (unknowns == 1) {
                s(0, 1) = s(1, 0) = 0.0;
                s(1, 1) = 1.0;
                rhs[1] = 0.0;
            }
            const cv::Vec2d df = s.solve(rhs, cv::DECOMP_LU);
            double tried[2] = {focal[0] - df[0], focal[1] - (apart ? df[1] : df[0])};
            for (size_t i = 0; i < n; ++i) {
                const Vec6d dp = uInvG[i] - uInvW[i] * df;
                trial[i].r = poses[i].r - cv::Vec3d(dp[0], dp[1], dp[2]);
                trial[i].t = poses[i].t - cv::Vec3d(dp[3], dp[4], dp[5]);
            }
            const double tryCost = tried[0] > 0.0 && tried[1] > 0.0
                                       ? totalSquares(views, trial, cameraOf(tried, size))
                                       : INFINITY;
            if (tryCost < cost) {
                converged = cost - tryCost <= kRelativeDecrease * cost;
                cost = tryCost;
                poses.swap(trial);
                focal[0] = tried[0];
                focal[1] = tried[1];
                lambda = std::max(kMinDamping, 0.1 * lambda);
                stepped = true;
            } else {
                lambda *= 10.0;
            }
        }
        // No step lowers the error: the fit stands at its minimum.
        converged = converged || !stepped;
    }
    fit.converged = true;
    fit.focalPx[0] = focal[0];
    fit.focalPx[1] = focal[1];
    std::vector<double> viewSquares;
    const double total = totalSquares(views, poses, cameraOf(focal, size), &viewSquares);
    fit.rmsPx = std::sqrt(total / (4.0 * n));
    for (double sq : viewSquares) {
        fit.viewRmsPx.push_back(std::sqrt(sq / 4.0));
    }
    // Covariance of the focal lengths: sigma^2 S^-1, sigma^2 the residual
    // variance (8 residuals and 6 pose parameters a view).
    for (size_t i = 0; i < n; ++i) {
        double squares = 0.0;
        evaluate(views[i], poses[i], cameraOf(focal, size), apart, squares, &systems[i]);
    }
    const double dof = 2.0 * n - unknowns;
    const double variance = total / dof;
    cv::Matx22d s = reducedMatrix(systems);
    if (unknowns == 1) {
        const double sd = s(0, 0) > 0.0 ? std::sqrt(variance / s(0, 0)) : INFINITY;
        fit.focalSdPx[0] = fit.focalSdPx[1] = sd;
    } else {
        const double det = s(0, 0) * s(1, 1) - s(0, 1) * s(1, 0);
        if (det > 0.0 && s(0, 0) > 0.0) {
            const cv::Matx22d cov = s.inv() * variance;
            fit.focalSdPx[0] = std::sqrt(std::max(0.0, cov(0, 0)));
            fit.focalSdPx[1] = std::sqrt(std::max(0.0, cov(1, 1)));
            fit.differenceSdPx = std::sqrt(std::max(0.0, cov(0, 0) + cov(1, 1) - 2.0 * cov(0, 1)));
        } else {
            fit.focalSdPx[0] = fit.focalSdPx[1] = fit.differenceSdPx = INFINITY;
        }
    }
    return fit;
}

}  // namespace quorvex::calibrate
