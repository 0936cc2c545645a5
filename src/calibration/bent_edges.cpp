#include "calibration/bent_edges.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "calibration/camera_projection.h"

namespace quorvex::calibrate {

std::vector<double> edgeBendingPx(const std::vector<CardView>& views, const JointFit& fit) {
    std::vector<double> bending(views.size(), 0.0);
    if (fit.rotations.size() != views.size()) {
        return bending;
    }
    const Camera cam{fit.focalPx[0], fit.focalPx[1], fit.cx, fit.cy, fit.k1, fit.k2};
    for (size_t i = 0; i < views.size(); ++i) {
        cv::Matx33d rotation;
        cv::Rodrigues(fit.rotations[i], rotation);
        const double h = 0.5 * views[i].edgeLength;
        const cv::Vec3d model[4] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
        const auto project = [&](const cv::Vec3d& m) {
            return projectThrough(cam, rotation * m + fit.translations[i]);
        };
        for (int side = 0; side < 4; ++side) {
            const cv::Vec3d& a = model[side];
            const cv::Vec3d& b = model[(side + 1) % 4];
            const cv::Point2d chordMiddle = 0.5 * (project(a) + project(b));
            bending[i] = std::max(bending[i], cv::norm(project(0.5 * (a + b)) - chordMiddle));
        }
    }
    return bending;
}

std::vector<CardView> straightenedCorners(const std::vector<CardView>& views, const JointFit& fit) {
    // The tracker finds a card's corners where lines fitted to points of its
    // edges meet, kStripes points a side at equal parts of the side. Through
    // a lens the edges are curves, and their lines meet off the corner: by
    // the amount the fitted camera predicts, taken off each found corner.
    constexpr int kStripes = 8;        // edge points a side (the tracker's)
    constexpr int kCurveSamples = 64;  // points along each edge's image
    std::vector<CardView> corrected = views;
    if (fit.rotations.size() != views.size() || (fit.k1 == 0.0 && fit.k2 == 0.0)) {
        return corrected;
    }
    const Camera cam{fit.focalPx[0], fit.focalPx[1], fit.cx, fit.cy, fit.k1, fit.k2};
    const auto project = [&cam](const cv::Vec3d& p) { return projectThrough(cam, p); };
    for (size_t i = 0; i < views.size(); ++i) {
        cv::Matx33d rotation;
        cv::Rodrigues(fit.rotations[i], rotation);
        const double h = 0.5 * views[i].edgeLength;
        const cv::Vec3d model[4] = {{-h, h, 0.0}, {-h, -h, 0.0}, {h, -h, 0.0}, {h, h, 0.0}};
        cv::Point2d corner[4];
        for (int k = 0; k < 4; ++k) {
            corner[k] = project(rotation * model[k] + fit.translations[i]);
        }
        // Each side's fitted line: a point on it and its direction.
        cv::Point2d linePoint[4], lineDirection[4];
        bool usable = true;
        for (int side = 0; side < 4 && usable; ++side) {
            const int a = side, b = (side + 1) % 4;
            const cv::Point2d chord = corner[b] - corner[a];
            const double length2 = chord.dot(chord);
            // The edge's image, by its position along the chord.
            std::vector<cv::Point2d> curve(kCurveSamples + 1);
            std::vector<double> along(kCurveSamples + 1);
            for (int m = 0; m <= kCurveSamples; ++m) {
                const double s = static_cast<double>(m) / kCurveSamples;
                curve[m] =
                    project(rotation * ((1.0 - s) * model[a] + s * model[b]) + fit.translations[i]);
                along[m] = (curve[m] - corner[a]).dot(chord) / length2;
            }
            std::vector<cv::Point2d> points;
            for (int k = 1; k <= kStripes; ++k) {
                const double s = static_cast<double>(k) / (kStripes + 1);
                int m = 0;
                while (m < kCurveSamples - 1 && along[m + 1] < s) {
                    ++m;
                }
                const double span = along[m + 1] - along[m];
                const double t = span != 0.0 ? (s - along[m]) / span : 0.0;
                points.push_back(curve[m] + t * (curve[m + 1] - curve[m]));
            }
            cv::Vec4d line;
            cv::fitLine(points, line, cv::DIST_L2, 0, 0.01, 0.01);
            lineDirection[side] = cv::Point2d(line[0], line[1]);
            linePoint[side] = cv::Point2d(line[2], line[3]);
            usable = std::isfinite(line[0]) && std::isfinite(line[2]);
        }
        if (!usable) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            // Corner k is where side k - 1 (ending at it) meets side k.
            const int before = (k + 3) % 4;
            const cv::Point2d d1 = lineDirection[before], d2 = lineDirection[k];
            const double cross = d1.x * d2.y - d1.y * d2.x;
            if (!(std::fabs(cross) > 1e-9)) {
                continue;
            }
            const cv::Point2d w = linePoint[k] - linePoint[before];
            const double u = (w.x * d2.y - w.y * d2.x) / cross;
            const cv::Point2d met = linePoint[before] + u * d1;
            const cv::Point2d bias = met - corner[k];
            corrected[i].corners[k] -=
                cv::Point2f(static_cast<float>(bias.x), static_cast<float>(bias.y));
        }
    }
    return corrected;
}

}  // namespace quorvex::calibrate
