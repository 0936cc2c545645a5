// Sub-pixel corners of a candidate quadrilateral: short stripes across each
// side find the outer edge of the black border, a line is fitted through the
// eight edge points of each side, and neighbouring lines are intersected.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "tracking/card_edges.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

constexpr int kStripesPerSide = 8;
constexpr int kStripes = 4 * kStripesPerSide;
// Measuring a card's edges (measureCardEdges): how far from each corner the
// stripes stay, pixels.
constexpr float kCornerClearancePx = 2.0f;
// Stripe length in pixels per pixel of the quadrilateral's perimeter: a
// fifteenth, so that a stripe reaches about an eighth of a side to either side
// of the edge.
constexpr double kStripePxPerPerimeterPx = 1.0 / 15.0;
// Weight of one stripe's peak in the mean over all the stripes of the quad.
constexpr double kWeightPerStripe = 1.0 / kStripes;

// Bilinear grey value at (x, y), unrounded; positions outside the image take
// the value of the nearest border pixel.
float greyAt(const cv::Mat& grey, float x, float y) {
    const float maxX = static_cast<float>(grey.cols - 1);
    const float maxY = static_cast<float>(grey.rows - 1);
    // The comparisons also send NaN to the border.
    x = x > 0.0f ? (x < maxX ? x : maxX) : 0.0f;
    y = y > 0.0f ? (y < maxY ? y : maxY) : 0.0f;
    int x0 = static_cast<int>(x);
    int y0 = static_cast<int>(y);
    int x1 = std::min(x0 + 1, grey.cols - 1);
    int y1 = std::min(y0 + 1, grey.rows - 1);
    float fx = x - x0;
    float fy = y - y0;
    const unsigned char* r0 = grey.ptr<unsigned char>(y0);
    const unsigned char* r1 = grey.ptr<unsigned char>(y1);
    float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
    float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
    return top + (bottom - top) * fy;
}

// The same rounded to a grey level, as the stripes take it.
inline unsigned char bilinear(const cv::Mat& grey, float x, float y) {
    return cv::saturate_cast<unsigned char>(greyAt(grey, x, y));
}

// Stripe pixel (x, y) is the grey value at centre + x' a + y' b with
// x' = x - (n - 1) / 2, y' = y - 1, a = (-uy, ux) across the side and
// b = (-ux, -uy) along it: three rows one pixel apart, the middle one
// through the centre.
void sampleStripe(const cv::Mat& grey, cv::Point2f centre, cv::Point2f along, int n,
                  unsigned char* rows) {
    const float ux = along.x;
    const float uy = along.y;
    const int half = (n - 1) / 2;
    for (int y = 0; y < 3; ++y) {
        const float yy = static_cast<float>(y - 1);
        for (int x = 0; x < n; ++x) {
            const float xx = static_cast<float>(x - half);
            float px = centre.x + xx * -uy + yy * -ux;
            float py = centre.y + xx * ux + yy * -uy;
            rows[y * n + x] = bilinear(grey, px, py);
        }
    }
}

// One stripe's responses (n - 2 values) from its three rows.
void edgeResponses(const unsigned char* rows, int n, int* responses) {
    const unsigned char* s0 = rows;
    const unsigned char* s1 = rows + n;
    const unsigned char* s2 = rows + 2 * n;
    for (int i = 1; i <= n - 2; ++i) {
        responses[i - 1] =
            (s0[i + 1] + 2 * s1[i + 1] + s2[i + 1]) - (s0[i - 1] + 2 * s1[i - 1] + s2[i - 1]);
    }
}

// Edge points of one side from a to b: `count` stripes across it, each giving
// where the grey value falls steepest (from outside to inside the quad, whose
// inside lies to the left of a -> b in stored coordinates) and how steeply.
// False when a and b coincide.
struct EdgePoint {
    cv::Point2f at;
    int peak = 0;  // the Sobel response there (negative: light to dark)
    bool found = false;
};
bool sideEdgePoints(const cv::Mat& grey, cv::Point2f a, cv::Point2f b, int n, int count,
                    StripeBuffers& buffers, EdgePoint* points) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        return false;  // two vertices in one place: no direction
    }
    const int responsesPerStripe = n - 2;
    buffers.samples.resize(static_cast<size_t>(3) * n);
    buffers.responses.resize(static_cast<size_t>(responsesPerStripe));
    // The side is cut into count + 1 equal parts; a stripe crosses each inner cut.
    const float step = length * (1.0f / static_cast<float>(count + 1));
    const cv::Point2f u(dx / length, dy / length);
    const cv::Point2f across(-u.y, u.x);
    for (int k = 0; k < count; ++k) {
        const float along = (k + 1) * step;
        const cv::Point2f centre(a.x + along * u.x, a.y + along * u.y);
        sampleStripe(grey, centre, u, n, buffers.samples.data());
        edgeResponses(buffers.samples.data(), n, buffers.responses.data());
        float position = 0.0f;
        EdgePoint& p = points[k];
        p.found = stripePeak(buffers.responses.data(), responsesPerStripe, position, p.peak);
        // Response m belongs to stripe column m + 1.
        const float t = (position + 1.0f) - static_cast<float>((n - 1) / 2);
        p.at = centre + t * across;
    }
    return true;
}

// The edge near `at` where the grey level falls from the paper outside to
// the ink inside (`inward`, a unit vector), placed where the grey it holds
// balances: the distance from the profile's light end at which a sharp
// step between the two levels would hold the same grey. Unlike the peak of
// the response, this is not drawn toward the nearest sample, whatever the
// blur (any blur symmetric about the edge). The profile is the mean of five
// parallel lines across the edge, up to 1 px to either side of `at` along
// it: a single line's bilinear reading of a side slanted to the pixel grid
// errs by up to 0.06 px with where it crosses the pixels, five by 0.01 px.
// False when the profile leaves the picture or shows no clear fall.
bool balancedEdge(const cv::Mat& grey, cv::Point2f at, cv::Point2f inward, cv::Point2f& edge) {
    // The profile reaches 2 px either side of `at`: wider, it takes in the
    // ink's inner edge or the paper's outer one on small cards.
    constexpr float kHalfPx = 2.0f;
    constexpr float kStepPx = 0.25f;  // between its samples
    constexpr float kLevelPx = 0.5f;  // taken at either end for the levels
    constexpr int kSamples = static_cast<int>(2.0f * kHalfPx / kStepPx);
    constexpr int kLevelSamples = static_cast<int>(kLevelPx / kStepPx);
    constexpr float kMinFall = 40.0f;  // grey levels from paper to ink
    constexpr int kLines = 5;
    constexpr float kLineSpacingPx = 0.5f;  // along the edge
    const cv::Point2f along(-inward.y, inward.x);
    float profile[kSamples] = {};
    for (int line = 0; line < kLines; ++line) {
        const cv::Point2f centre = at + (line - kLines / 2) * kLineSpacingPx * along;
        for (int j = 0; j < kSamples; ++j) {
            const cv::Point2f p = centre + (-kHalfPx + (j + 0.5f) * kStepPx) * inward;
            if (!(p.x >= 0.0f && p.y >= 0.0f && p.x <= grey.cols - 1.0f &&
                  p.y <= grey.rows - 1.0f)) {
                return false;
            }
            profile[j] += greyAt(grey, p.x, p.y) / kLines;
        }
    }
    float light = 0.0f, dark = 0.0f;
    for (int j = 0; j < kLevelSamples; ++j) {
        light += profile[j] / kLevelSamples;
        dark += profile[kSamples - 1 - j] / kLevelSamples;
    }
    if (!(light - dark >= kMinFall)) {
        return false;
    }
    float lightShare = 0.0f;  // px of the profile the light level would fill
    for (float g : profile) {
        lightShare += (g - dark) / (light - dark) * kStepPx;
    }
    edge = at + (lightShare - kHalfPx) * inward;
    return true;
}

}  // namespace

int stripeLength(double perimeter, int maxLength) {
    if (!(perimeter >= 0.0) || perimeter * kStripePxPerPerimeterPx > maxLength) {
        return 0;
    }
    int n = static_cast<int>(perimeter * kStripePxPerPerimeterPx);
    if (n % 2 == 0) {
        ++n;
    }
    return std::max(n, 5);
}

bool stripePeak(const int* r, int count, float& position, int& peak) {
    int best = 1;
    for (int m = 0; m < count; ++m) {
        if (r[m] < r[best]) {
            best = m;
        }
    }
    peak = r[best];
    if (best == 0 || best == count - 1) {
        // No neighbour on one side: keep the whole-sample position.
        position = static_cast<float>(best);
        return true;
    }
    const float y1 = static_cast<float>(r[best - 1]);
    const float y2 = static_cast<float>(r[best]);
    const float y3 = static_cast<float>(r[best + 1]);
    const float c = (y1 - 2.0f * y2 + y3) * 0.5f;
    if (c == 0.0f) {
        return false;
    }
    position = best - ((y3 - y1) * 0.5f) / (2.0f * c);
    return true;
}

bool intersectLines(const cv::Vec4f& first, const cv::Vec4f& second, cv::Point2f& out) {
    const float a0 = first[0], b0 = first[1], p0 = first[2], q0 = first[3];
    const float a1 = second[0], b1 = second[1], p1 = second[2], q1 = second[3];
    const float t0 = a0 * q0 - b0 * p0;
    const float t1 = a1 * q1 - b1 * p1;
    const float d = a0 * b1 - a1 * b0;
    if (d == 0.0f) {
        return false;
    }
    const float inv = 1.0f / d;
    out.x = (a1 * t0 - a0 * t1) * inv;
    out.y = (b1 * t0 - b0 * t1) * inv;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool refineCorners(const cv::Mat& grey, const cv::Point2f poly[4], double perimeter,
                   const TrackerParams& params, StripeBuffers& buffers, cv::Point2f corners[4]) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    // Stripes reach about an eighth of a side to either side of the polygon.
    const int n = stripeLength(perimeter, grey.cols + grey.rows);
    if (n == 0) {
        return false;
    }
    EdgePoint edges[kStripes];
    cv::Point2f edgePoints[kStripes];
    long long peakSum = 0;
    for (int side = 0; side < 4; ++side) {
        EdgePoint* sidePoints = &edges[side * kStripesPerSide];
        if (!sideEdgePoints(grey, poly[side], poly[(side + 1) % 4], n, kStripesPerSide, buffers,
                            sidePoints)) {
            return false;
        }
        for (int k = 0; k < kStripesPerSide; ++k) {
            if (!sidePoints[k].found) {
                return false;  // flat minimum: no edge position
            }
            peakSum += sidePoints[k].peak;
            edgePoints[side * kStripesPerSide + k] = sidePoints[k].at;
        }
    }
    const double mean = static_cast<double>(peakSum) * kWeightPerStripe;
    if (static_cast<int>(std::fabs(mean)) < params.minEdgeContrast) {
        return false;  // edges too weak for a printed black border
    }
    cv::Vec4f lines[4];
    for (int side = 0; side < 4; ++side) {
        cv::Mat points(kStripesPerSide, 1, CV_32FC2, &edgePoints[side * kStripesPerSide]);
        cv::fitLine(points, lines[side], cv::DIST_L2, 0, 0.01, 0.01);
    }
    for (int k = 0; k < 4; ++k) {
        if (!intersectLines(lines[k], lines[(k + 1) % 4], corners[k])) {
            return false;  // parallel neighbouring sides leave no corner
        }
    }
    return true;
}

bool refineAgain(const cv::Mat& grey, const cv::Point2f refined[4], const TrackerParams& params,
                 StripeBuffers& buffers, cv::Point2f corners[4]) {
    // Corner k lies near vertex k + 1 of the polygon it was refined from: the
    // same turn keeps the order of the corners.
    const cv::Point2f vertices[4] = {refined[3], refined[0], refined[1], refined[2]};
    const cv::Mat points(4, 1, CV_32FC2, const_cast<cv::Point2f*>(vertices));
    return refineCorners(grey, vertices, cv::arcLength(points, true), params, buffers, corners);
}

bool measureCardEdges(const cv::Mat& grey, const cv::Point2f corners[4], CardEdges& edges) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    const cv::Mat points(4, 1, CV_32FC2, const_cast<cv::Point2f*>(corners));
    const int n = stripeLength(cv::arcLength(points, true), grey.cols + grey.rows);
    if (n == 0) {
        return false;
    }
    StripeBuffers buffers;
    EdgePoint side[kEdgePointsPerSide];
    for (int k = 0; k < 4; ++k) {
        // The stripes keep clear of the corners, where a stripe across one
        // side also crosses the next.
        const cv::Point2f a = corners[k], b = corners[(k + 1) % 4];
        const cv::Point2f u = b - a;
        const float length = static_cast<float>(cv::norm(u));
        if (!(length > 2.0f * kCornerClearancePx)) {
            return false;
        }
        const float clear = kCornerClearancePx / length;
        const cv::Point2f inward = cv::Point2f(-u.y, u.x) * (1.0f / length);
        if (!sideEdgePoints(grey, a + clear * u, b - clear * u, n, kEdgePointsPerSide, buffers,
                            side)) {
            return false;
        }
        for (int m = 0; m < kEdgePointsPerSide; ++m) {
            if (!side[m].found || !balancedEdge(grey, side[m].at, inward, edges.points[k][m])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace quorvex
