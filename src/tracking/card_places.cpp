// Stage 7: one card per code and one card per place.
#include <algorithm>
#include <cmath>

#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// Share of the smaller card's area two cards must share to count as lying
// in one place.
constexpr double kOverlapShare = 0.25;
// A quad clipped by the four sides of another has at most eight vertices.
constexpr int kMaxClipped = 8;

double cross(cv::Point2f u, cv::Point2f v) {
    return static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
}

// Half the sum of the cross products around the polygon: positive when its
// corners turn counter-clockwise in x-right, y-up terms.
double signedArea(const cv::Point2f* polygon, int count) {
    double twice = 0.0;
    for (int k = 0; k < count; ++k) {
        twice += cross(polygon[k], polygon[(k + 1) % count]);
    }
    return 0.5 * twice;
}

}  // namespace

int chooseFind(const std::vector<cv::Point2f>& centres, const cv::Point2f* lastCentre) {
    if (lastCentre == nullptr) {
        return static_cast<int>(centres.size()) - 1;
    }
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t k = 0; k < centres.size(); ++k) {
        const cv::Point2f d = centres[k] - *lastCentre;
        const float distance = std::hypot(d.x, d.y);
        if (best < 0 || distance <= bestDistance) {
            best = static_cast<int>(k);
            bestDistance = distance;
        }
    }
    return best;
}

bool quadsOverlap(const cv::Point2f a[4], const cv::Point2f b[4]) {
    const double areaA = signedArea(a, 4), areaB = signedArea(b, 4);
    if (!std::isfinite(areaA) || !std::isfinite(areaB) || areaA == 0.0 || areaB == 0.0) {
        return false;
    }
    // a clipped by each side of b (Sutherland-Hodgman): b is convex.
    cv::Point2f clipped[kMaxClipped], next[kMaxClipped];
    std::copy(a, a + 4, clipped);
    int count = 4;
    const double sense = areaB > 0.0 ? 1.0 : -1.0;
    for (int side = 0; side < 4 && count > 0; ++side) {
        const cv::Point2f from = b[side], to = b[(side + 1) % 4];
        const auto inside = [&](cv::Point2f p) {
            return sense * cross(to - from, p - from) >= 0.0;
        };
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const cv::Point2f p = clipped[k], q = clipped[(k + 1) % count];
            const bool pIn = inside(p), qIn = inside(q);
            if (pIn) {
                next[kept++] = p;
            }
            if (pIn != qIn) {
                const double dp = cross(to - from, p - from), dq = cross(to - from, q - from);
                const float t = static_cast<float>(dp / (dp - dq));
                next[kept++] = p + t * (q - p);
            }
        }
        std::copy(next, next + kept, clipped);
        count = kept;
    }
    const double common = count >= 3 ? std::fabs(signedArea(clipped, count)) : 0.0;
    return common > kOverlapShare * std::min(std::fabs(areaA), std::fabs(areaB));
}

double quadSizeRatio(const cv::Point2f a[4], const cv::Point2f b[4]) {
    const double areaA = std::fabs(signedArea(a, 4)), areaB = std::fabs(signedArea(b, 4));
    if (!std::isfinite(areaA) || !std::isfinite(areaB) || areaA == 0.0) {
        return 0.0;
    }
    return std::sqrt(areaB / areaA);
}

}  // namespace quorvex
