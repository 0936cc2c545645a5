#include "calibration/joint_fit.h"

#include "calibration/camera_projection.h"

#include <algorithm>
#include <array>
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

// The camera's terms shared by every view: the focal length (or the two
// along x and y), k1 and k2, then the principal point (cx, cy). Terms not
// fitted keep their rows decoupled (identity) so that one solve serves every
// choice.
constexpr int kShared = 6;
using Matx6Sd = cv::Matx<double, 6, kShared>;
using MatxSSd = cv::Matx<double, kShared, kShared>;
using VecSd = cv::Vec<double, kShared>;
using Vec6d = cv::Vec<double, 6>;

struct Pose {
    cv::Vec3d r;  // Rodrigues vector, card frame to camera frame
    cv::Vec3d t;  // card centre in the camera frame, metres
};

// One view's share of the normal equations: poses P, focal lengths F.
struct ViewSystem {
    cv::Matx66d jpjp;  // Jp' Jp
    Matx6Sd jpjf;      // Jp' Jf
    MatxSSd jfjf;      // Jf' Jf
    Vec6d jpr;         // Jp' r
    VecSd jfr;         // Jf' r
};

// Which shared terms the fit moves.
struct Terms {
    bool apart;      // fx and fy separately
    bool lens;       // k1 and k2
    bool principal;  // cx and cy
};

// One view's pose and the camera, for projecting points of its card.
struct ViewProjection {
    const Camera& cam;
    Terms terms;
    cv::Matx33d rotation;
    cv::Matx<double, 3, 9> dRotation;  // d R(row-major) / d r
    cv::Vec3d t;

    ViewProjection(const Pose& pose, const Camera& camera, Terms fitted)
        : cam(camera), terms(fitted), t(pose.t) {
        cv::Rodrigues(pose.r, rotation, dRotation);
    }

    cv::Vec3d inCamera(const cv::Vec3d& model) const { return rotation * model + t; }

    // The pixel of a card point (card frame, metres), and the rows of the
    // Jacobian of u and v: over the pose (Rodrigues vector, then
    // translation) and over the shared terms.
    cv::Point2d pixel(const cv::Vec3d& model, Vec6d rows[2], VecSd sharedRows[2]) const {
        const cv::Vec3d p = inCamera(model);
        cv::Vec3d dU, dV;
        const cv::Point2d at = projectThrough(cam, p, &dU, &dV);
        for (int i = 0; i < 3; ++i) {
            cv::Vec3d dp;  // d(point) / d r_i
            for (int a = 0; a < 3; ++a) {
                dp[a] = dRotation(i, 3 * a) * model[0] + dRotation(i, 3 * a + 1) * model[1] +
                        dRotation(i, 3 * a + 2) * model[2];
            }
            rows[0][i] = dU.dot(dp);
            rows[1][i] = dV.dot(dp);
            rows[0][3 + i] = dU[i];
            rows[1][3 + i] = dV[i];
        }
        const double x = p[0] / p[2], y = p[1] / p[2];
        const double r2 = x * x + y * y;
        const double radial = 1.0 + r2 * (cam.k1 + r2 * cam.k2);
        sharedRows[0] = sharedRows[1] = VecSd::all(0.0);
        sharedRows[0][0] = x * radial;
        sharedRows[1][terms.apart ? 1 : 0] = y * radial;
        if (terms.lens) {
            sharedRows[0][2] = cam.fx * x * r2;
            sharedRows[0][3] = cam.fx * x * r2 * r2;
            sharedRows[1][2] = cam.fy * y * r2;
            sharedRows[1][3] = cam.fy * y * r2 * r2;
        }
        if (terms.principal) {
            sharedRows[0][4] = 1.0;
            sharedRows[1][5] = 1.0;
        }
        return at;
    }

    // The point of the side from model point a to b (card frame; their
    // images ia and ib) whose image lies nearest to `found` (pixels), as a
    // share of the way from a to b, and the unit normal of the side's image
    // there. A bent side is nearly straight over a card: one Gauss-Newton
    // step from the chord leaves the point off by a second-order amount,
    // which moves its distance from the side by a third-order one.
    double nearestOnSide(const cv::Vec3d& a, const cv::Vec3d& b, cv::Point2d ia, cv::Point2d ib,
                         cv::Point2d found, cv::Point2d& normal) const {
        const cv::Point2d chord = ib - ia;
        const double length2 = chord.dot(chord);
        double s = length2 > 0.0 ? (found - ia).dot(chord) / length2 : 0.5;
        const cv::Vec3d along = rotation * (b - a);
        cv::Vec3d dU, dV;
        const cv::Point2d at = projectThrough(cam, inCamera(a + s * (b - a)), &dU, &dV);
        const cv::Point2d tangent(dU.dot(along), dV.dot(along));
        const double t2 = tangent.dot(tangent);
        if (!(t2 > 0.0)) {
            normal = cv::Point2d(0.0, 0.0);
            return s;
        }
        s += (found - at).dot(tangent) / t2;
        const double length = std::sqrt(t2);
        normal = cv::Point2d(-tangent.y / length, tangent.x / length);
        return s;
    }
};

// The points a view is fitted by: its side points, or its four corners; and
// the residuals they give (a side point's distance from its side's image,
// both coordinates of a corner).
int pointCount(const CardView& view) {
    return view.sidePoints.empty() ? 4 : static_cast<int>(view.sidePoints.size());
}
int residualCount(const CardView& view) {
    return view.sidePoints.empty() ? 8 : static_cast<int>(view.sidePoints.size());
}

// Adds one residual and its Jacobian rows to a view's normal equations.
void accumulate(ViewSystem& system, const Vec6d& row, const VecSd& sharedRow, double residual) {
    system.jpjp += row * row.t();
    system.jpjf += row * sharedRow.t();
    system.jfjf += sharedRow * sharedRow.t();
    system.jpr += row * residual;
    system.jfr += sharedRow * residual;
}

// The view's squared reprojection error (px^2), and its normal equations when
// `system` is given. False when a point lies behind the camera. A residual is
// projected minus found: for a side point, its signed distance along the
// side's normal. With `apart` false the one focal length's column is the
// first and the second stays zero.
bool evaluate(const CardView& view, const Pose& pose, const Camera& cam, Terms terms,
              double& squares, ViewSystem* system) {
    const ViewProjection projection(pose, cam, terms);
    const double h = 0.5 * view.edgeLength;
    const cv::Vec3d model[4] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
    squares = 0.0;
    if (system != nullptr) {
        *system = ViewSystem{cv::Matx66d::zeros(), Matx6Sd::zeros(), MatxSSd::zeros(),
                             Vec6d::all(0.0), VecSd::all(0.0)};
    }
    for (const cv::Vec3d& corner : model) {
        if (!(projection.inCamera(corner)[2] > 0.0)) {
            return false;
        }
    }
    Vec6d rows[2];
    VecSd sharedRows[2];
    if (view.sidePoints.empty()) {
        for (int k = 0; k < 4; ++k) {
            const cv::Point2d at = projection.pixel(model[k], rows, sharedRows);
            const double res[2] = {at.x - view.corners[k].x, at.y - view.corners[k].y};
            squares += res[0] * res[0] + res[1] * res[1];
            for (int m = 0; m < 2 && system != nullptr; ++m) {
                accumulate(*system, rows[m], sharedRows[m], res[m]);
            }
        }
        return true;
    }
    cv::Point2d cornerImages[4];
    for (int k = 0; k < 4; ++k) {
        cornerImages[k] = projectThrough(cam, projection.inCamera(model[k]));
    }
    for (const SidePoint& point : view.sidePoints) {
        const int a = point.side & 3, b = (point.side + 1) & 3;
        const cv::Point2d found(point.at.x, point.at.y);
        cv::Point2d n;
        const double s = projection.nearestOnSide(model[a], model[b], cornerImages[a],
                                                  cornerImages[b], found, n);
        const cv::Vec3d onSide = model[a] + s * (model[b] - model[a]);
        // At the nearest point the distance moves with the parameters along
        // the normal alone (the point's slide along the side is second order).
        const cv::Point2d at = system != nullptr ? projection.pixel(onSide, rows, sharedRows)
                                                 : projectThrough(cam, projection.inCamera(onSide));
        const double res = n.dot(at - found);
        squares += res * res;
        if (system != nullptr) {
            accumulate(*system, n.x * rows[0] + n.y * rows[1],
                       n.x * sharedRows[0] + n.y * sharedRows[1], res);
        }
    }
    return true;
}

Camera cameraOf(const VecSd& shared) {
    return {shared[0], shared[1], shared[4], shared[5], shared[2], shared[3]};
}

// Sum of squared errors of every view; +inf when a view is unusable.
double totalSquares(const std::vector<CardView>& views, const std::vector<Pose>& poses,
                    const Camera& cam, std::vector<double>* viewSquares = nullptr) {
    double total = 0.0;
    for (size_t i = 0; i < views.size(); ++i) {
        double squares = 0.0;
        if (!evaluate(views[i], poses[i], cam, Terms{false, false, false}, squares, nullptr)) {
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

// The reduced matrix S = V - sum W' U^-1 W of the shared terms (undamped).
MatxSSd reducedMatrix(const std::vector<ViewSystem>& systems) {
    MatxSSd s = MatxSSd::zeros();
    for (const ViewSystem& v : systems) {
        const Matx6Sd uInvW = damped(v.jpjp, 0.0).solve(v.jpjf, cv::DECOMP_CHOLESKY);
        s += v.jfjf - v.jpjf.t() * uInvW;
    }
    return s;
}

// Which shared terms a fit holds.
std::array<bool, kShared> heldTerms(Terms terms) {
    return {false, !terms.apart, !terms.lens, !terms.lens, !terms.principal, !terms.principal};
}

// Rows of the terms not fitted made the identity, their right side zero.
void decoupleFixed(MatxSSd& s, VecSd& rhs, Terms terms) {
    const std::array<bool, kShared> fixed = heldTerms(terms);
    for (int d = 0; d < kShared; ++d) {
        if (!fixed[d]) {
            continue;
        }
        for (int e = 0; e < kShared; ++e) {
            s(d, e) = s(e, d) = 0.0;
        }
        s(d, d) = 1.0;
        rhs[d] = 0.0;
    }
}

// The covariance of the shared terms at the minimum when the views are
// fitted by their side points. The points along one card share much of their
// error (how its edges were read, how it was printed and laid), so their
// scatter about the fit overstates what they tell; the covariance is taken
// from how the views pull apart instead: S^-1 (sum g g') S^-1, g a view's
// gradient of the shared terms with its pose eliminated, scaled by
// n / (n - unknowns) for the terms fitted. `inverse` is S^-1.
MatxSSd clusteredCovariance(const std::vector<ViewSystem>& systems, const MatxSSd& inverse,
                            Terms terms, int unknowns) {
    const std::array<bool, kShared> held = heldTerms(terms);
    MatxSSd spread = MatxSSd::zeros();
    for (const ViewSystem& v : systems) {
        const Matx6Sd uInvW = damped(v.jpjp, 0.0).solve(v.jpjf, cv::DECOMP_CHOLESKY);
        VecSd g = v.jfr - uInvW.t() * v.jpr;
        for (int d = 0; d < kShared; ++d) {
            g[d] = held[d] ? 0.0 : g[d];
        }
        spread += g * g.t();
    }
    const double n = static_cast<double>(systems.size());
    const double scale = n > unknowns ? n / (n - unknowns) : INFINITY;
    return inverse * spread * inverse * scale;
}

}  // namespace

JointFit fitJointly(const std::vector<CardView>& views, cv::Size size, double focalGuessPx,
                    bool apart, bool lens, double k1Start, double k2Start,
                    const Principal& principal) {
    JointFit fit;
    const size_t n = views.size();
    const Terms terms{apart, lens, principal.fitted};
    const int unknowns = (apart ? 2 : 1) + (lens ? 2 : 0) + (principal.fitted ? 2 : 0);
    if (n < 2 || !(focalGuessPx > 0.0)) {
        return fit;
    }
    const bool placed = principal.x >= 0.0 && principal.y >= 0.0;
    VecSd shared(focalGuessPx, focalGuessPx, lens ? k1Start : 0.0, lens ? k2Start : 0.0,
                 placed ? principal.x : 0.5 * size.width, placed ? principal.y : 0.5 * size.height);
    // Each view starts from its own best pose for the guessed camera.
    std::vector<Pose> poses(n);
    {
        const cv::Matx33d k(focalGuessPx, 0, shared[4], 0, focalGuessPx, shared[5], 0, 0, 1);
        const cv::Mat distortion = (cv::Mat_<double>(1, 4) << shared[2], shared[3], 0.0, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const float h = 0.5f * views[i].edgeLength;
            const std::vector<cv::Point3f> object = {
                {-h, h, 0.0f}, {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}};
            const std::vector<cv::Point2f> image(views[i].corners, views[i].corners + 4);
            cv::Mat r, t;
            cv::solvePnP(object, image, k, distortion, r, t, false, cv::SOLVEPNP_IPPE);
            cv::solvePnPRefineLM(object, image, k, distortion, r, t);
            poses[i].r = cv::Vec3d(r.ptr<double>());
            poses[i].t = cv::Vec3d(t.ptr<double>());
        }
    }
    double cost = totalSquares(views, poses, cameraOf(shared));
    if (!std::isfinite(cost)) {
        return fit;
    }
    std::vector<ViewSystem> systems(n);
    std::vector<Pose> trial(n);
    std::vector<Matx6Sd> uInvW(n);
    std::vector<Vec6d> uInvG(n);
    double lambda = kStartDamping;
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations && !converged; ++iteration) {
        fit.iterations = iteration + 1;
        MatxSSd v = MatxSSd::zeros();
        VecSd g = VecSd::all(0.0);
        for (size_t i = 0; i < n; ++i) {
            double squares = 0.0;
            evaluate(views[i], poses[i], cameraOf(shared), terms, squares, &systems[i]);
            v += systems[i].jfjf;
            g += systems[i].jfr;
        }
        bool stepped = false;
        while (!stepped && lambda < kMaxDamping) {
            // Eliminate the poses: S ds = g_s - sum W' A^-1 g_p.
            MatxSSd s = v;
            VecSd rhs = g;
            for (int d = 0; d < kShared; ++d) {
                s(d, d) += lambda * v(d, d);
            }
            for (size_t i = 0; i < n; ++i) {
                const cv::Matx66d a = damped(systems[i].jpjp, lambda);
                uInvW[i] = a.solve(systems[i].jpjf, cv::DECOMP_CHOLESKY);
                uInvG[i] = a.solve(systems[i].jpr, cv::DECOMP_CHOLESKY);
                s -= systems[i].jpjf.t() * uInvW[i];
                rhs -= systems[i].jpjf.t() * uInvG[i];
            }
            decoupleFixed(s, rhs, terms);
            VecSd ds = s.solve(rhs, cv::DECOMP_LU);
            if (!apart) {
                ds[1] = ds[0];
            }
            const VecSd tried = shared - ds;
            for (size_t i = 0; i < n; ++i) {
                VecSd poseShare = ds;  // one focal length: its column is the first alone
                poseShare[1] = apart ? ds[1] : 0.0;
                const Vec6d dp = uInvG[i] - uInvW[i] * poseShare;
                trial[i].r = poses[i].r - cv::Vec3d(dp[0], dp[1], dp[2]);
                trial[i].t = poses[i].t - cv::Vec3d(dp[3], dp[4], dp[5]);
            }
            const double tryCost = tried[0] > 0.0 && tried[1] > 0.0
                                       ? totalSquares(views, trial, cameraOf(tried))
                                       : INFINITY;
            if (tryCost < cost) {
                converged = cost - tryCost <= kRelativeDecrease * cost;
                cost = tryCost;
                poses.swap(trial);
                shared = tried;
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
    for (const Pose& pose : poses) {
        fit.rotations.push_back(pose.r);
        fit.translations.push_back(pose.t);
    }
    fit.focalPx[0] = shared[0];
    fit.focalPx[1] = shared[1];
    fit.k1 = shared[2];
    fit.k2 = shared[3];
    fit.cx = shared[4];
    fit.cy = shared[5];
    fit.principalFitted = principal.fitted;
    std::vector<double> viewSquares;
    const double total = totalSquares(views, poses, cameraOf(shared), &viewSquares);
    // The rms is over points: a corner's distance, or a side point's.
    double points = 0.0, residuals = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const int viewPoints = pointCount(views[i]);
        fit.viewRmsPx.push_back(std::sqrt(viewSquares[i] / viewPoints));
        points += viewPoints;
        residuals += residualCount(views[i]);
    }
    fit.rmsPx = std::sqrt(total / points);
    // Covariance of the shared terms: sigma^2 S^-1, sigma^2 the residual
    // variance (6 pose parameters a view).
    for (size_t i = 0; i < n; ++i) {
        double squares = 0.0;
        evaluate(views[i], poses[i], cameraOf(shared), terms, squares, &systems[i]);
    }
    const double dof = residuals - 6.0 * n - unknowns;
    const double variance = dof > 0.0 ? total / dof : INFINITY;
    MatxSSd s = reducedMatrix(systems);
    VecSd unused = VecSd::all(0.0);
    decoupleFixed(s, unused, terms);
    MatxSSd inverse;
    const bool invertible = cv::invert(s, inverse, cv::DECOMP_SVD) > 0.0 && s(0, 0) > 0.0;
    if (!invertible) {
        fit.focalSdPx[0] = fit.focalSdPx[1] = fit.differenceSdPx = INFINITY;
        fit.k1Sd = fit.k2Sd = lens ? INFINITY : 0.0;
        fit.cxSd = fit.cySd = principal.fitted ? INFINITY : 0.0;
        return fit;
    }
    const bool sidePoints = std::any_of(views.begin(), views.end(),
                                        [](const CardView& v) { return !v.sidePoints.empty(); });
    const MatxSSd cov =
        sidePoints ? clusteredCovariance(systems, inverse, terms, unknowns) : inverse * variance;
    const auto sd = [&cov](int d) { return std::sqrt(std::max(0.0, cov(d, d))); };
    fit.focalSdPx[0] = sd(0);
    fit.focalSdPx[1] = apart ? sd(1) : sd(0);
    if (apart) {
        fit.differenceSdPx = std::sqrt(std::max(0.0, cov(0, 0) + cov(1, 1) - 2.0 * cov(0, 1)));
    }
    if (lens) {
        fit.k1Sd = sd(2);
        fit.k2Sd = sd(3);
        fit.k1k2Covariance = cov(2, 3);
    }
    if (principal.fitted) {
        fit.cxSd = sd(4);
        fit.cySd = sd(5);
    }
    return fit;
}

}  // namespace quorvex::calibrate
