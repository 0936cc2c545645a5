#include "tracking/edge_alignment.h"

#include <algorithm>
#include <cmath>

#include "tracking/picture_sampling.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// The search along the normal in passes (px, each pass from the homography
// of the one before), and the distance within which a found edge supports
// the final fit (px). The first search stays within about a cell, so that
// it cannot reach the next edge of the same direction two cells on.
constexpr float kEdgeSearchPx[] = {6.0f, 3.0f, 2.0f, 1.5f};
constexpr float kEdgeSearchPerCell = 0.8f;
constexpr double kEdgeSupportPx = 1.0;
// A found edge must step by at least this share of the card's contrast over
// two pixels: printed edges blurred by focus do, texture and skin do not. An
// edge smeared by motion must rise by this share over five pixels about the
// card's mid grey.
constexpr double kEdgeStepShare = 0.3;
constexpr double kRampRiseShare = 0.2;

}  // namespace

bool findEdge(const cv::Mat& grey, cv::Point2f at, cv::Point2f normal, float range, double level,
              double minStep, double minRampRise, float& offset) {
    constexpr int kMaxHalf = 12;
    const int n = static_cast<int>(std::ceil(range)) + 2;
    if (n > kMaxHalf) {
        return false;
    }
    const cv::Point2f along(-normal.y, normal.x);
    float profile[2 * kMaxHalf + 1];
    for (int t = -n; t <= n; ++t) {
        float sum = 0.0f;
        for (int s = -1; s <= 1; ++s) {
            float v = 0.0f;
            if (!greyAt(grey, at + static_cast<float>(t) * normal + static_cast<float>(s) * along,
                        v)) {
                return false;
            }
            sum += v;
        }
        profile[t + n] = sum / 3.0f;
    }
    const auto inRange = [&](int i) { return std::fabs(static_cast<float>(i - n)) <= range; };
    int best = -1;
    float bestStep = 0.0f;
    for (int i = 1; i < 2 * n; ++i) {
        const float d = profile[i + 1] - profile[i - 1];
        if (inRange(i) && d > bestStep) {
            bestStep = d;
            best = i;
        }
    }
    if (best >= 0 && bestStep >= minStep) {
        float refine = 0.0f;
        if (best > 1 && best < 2 * n - 1) {
            const float y1 = profile[best] - profile[best - 2];
            const float y3 = profile[best + 2] - profile[best];
            const float c = y1 - 2.0f * bestStep + y3;
            if (c < 0.0f) {
                refine = 0.5f * (y1 - y3) / c;
            }
        }
        offset = static_cast<float>(best - n) + std::clamp(refine, -0.5f, 0.5f);
        return true;
    }
    // A ramp: the rising crossing of the level with the longest rise around it.
    const float mid = static_cast<float>(level);
    float bestRise = 0.0f;
    for (int i = 2; i < 2 * n - 2; ++i) {
        if (!(profile[i] < mid && profile[i + 1] >= mid) || !inRange(i)) {
            continue;
        }
        const float rise = profile[i + 3 <= 2 * n ? i + 3 : 2 * n] - profile[i - 2];
        if (rise > bestRise) {
            bestRise = rise;
            offset = static_cast<float>(i - n) + (mid - profile[i]) / (profile[i + 1] - profile[i]);
        }
    }
    return bestRise >= minRampRise;
}

bool alignEdges(const cv::Mat& grey, const std::vector<FaceEdge>& edges, const CardLevels& levels,
                cv::Matx33d& h, std::vector<cv::Point2f>& support) {
    if (!(std::fabs(h(2, 2)) > 0.0)) {
        return false;
    }
    h *= 1.0 / h(2, 2);
    const cv::Point2f sideVector =
        mapGridPoint(h, kGridCorners[3]) - mapGridPoint(h, kGridCorners[0]);
    const float cellPx = std::hypot(sideVector.x, sideVector.y) / 6.0f;
    const double contrast = levels.light - levels.dark;
    const double level = 0.5 * (levels.dark + levels.light);
    const double minStep = kEdgeStepShare * contrast;
    const double minRampRise = kRampRiseShare * contrast;
    for (float search : kEdgeSearchPx) {
        const float range = std::min(search, std::max(1.5f, kEdgeSearchPerCell * cellPx));
        const double tukey = std::max(2.0, static_cast<double>(range));
        cv::Matx<double, 8, 8> normal = cv::Matx<double, 8, 8>::zeros();
        cv::Matx<double, 8, 1> right = cv::Matx<double, 8, 1>::zeros();
        support.clear();
        for (const FaceEdge& e : edges) {
            const cv::Point2f p = mapGridPoint(h, e.at);
            cv::Point2f dir = mapGridPoint(h, e.at + 0.1f * e.towardLight) - p;
            const float len = std::hypot(dir.x, dir.y);
            if (!isFinitePoint(p) || !(len > 0.0f)) {
                continue;
            }
            dir *= 1.0f / len;
            float offset = 0.0f;
            if (!findEdge(grey, p, dir, range, level, minStep, minRampRise, offset)) {
                continue;
            }
            const double r = offset;
            if (std::fabs(r) >= tukey) {
                continue;
            }
            const double u = r / tukey;
            const double w = (1.0 - u * u) * (1.0 - u * u);
            if (std::fabs(r) <= kEdgeSupportPx) {
                support.push_back(e.at);
            }
            const double gx = e.at.x, gy = e.at.y;
            const double c = h(2, 0) * gx + h(2, 1) * gy + 1.0;
            const double nx = dir.x, ny = dir.y;
            const double np = (nx * p.x + ny * p.y);
            const cv::Matx<double, 8, 1> j(nx * gx / c, nx * gy / c, nx / c, ny * gx / c,
                                           ny * gy / c, ny / c, -np * gx / c, -np * gy / c);
            normal += w * (j * j.t());
            right += (w * r) * j;
        }
        // A little damping keeps directions the edges do not pin down still.
        double trace = 0.0;
        for (int k = 0; k < 8; ++k) {
            trace += normal(k, k);
        }
        if (!(trace > 0.0)) {
            return false;
        }
        for (int k = 0; k < 8; ++k) {
            normal(k, k) += 1e-9 * trace;
        }
        cv::Matx<double, 8, 1> delta;
        if (!cv::solve(normal, right, delta, cv::DECOMP_CHOLESKY)) {
            return false;
        }
        for (int k = 0; k < 8; ++k) {
            h.val[k] += delta(k);
        }
    }
    return true;
}

}  // namespace quorvex
