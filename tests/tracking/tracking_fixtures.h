// Helpers shared by the tracking tests: the game's marker file and scene setup.
// Marker files go through writeTempFile (temp_folder.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "sources/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace testing {

// The game's six codes and the marker file that lists them.
constexpr int kGameCodes[6] = {102, 40400, 24678, 15288, 46030, 36351};
inline std::string gameConfigText() {
    return "66#0.08;table\n9dd0#0.05\n6066#0.05\n3bb8#0.05\nb3ce#0.05\n8dff#0.05\n";
}

// Angle in degrees of the rotation that takes pose a's orientation to b's.
inline double rotationAngleDegrees(const MarkerPose& a, const MarkerPose& b) {
    double dot = std::fabs(double(a.q.x) * b.q.x + double(a.q.y) * b.q.y + double(a.q.z) * b.q.z +
                           double(a.q.w) * b.q.w);
    double na = std::sqrt(double(a.q.x) * a.q.x + double(a.q.y) * a.q.y + double(a.q.z) * a.q.z +
                          double(a.q.w) * a.q.w);
    double nb = std::sqrt(double(b.q.x) * b.q.x + double(b.q.y) * b.q.y + double(b.q.z) * b.q.z +
                          double(b.q.w) * b.q.w);
    dot = std::min(1.0, dot / (na * nb));
    return 2.0 * std::acos(dot) * 180.0 / CV_PI;
}

// A white BGR frame (stored bottom row first, like every program frame).
inline cv::Mat whiteFrame(int width = 640, int height = 480) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
}

}  // namespace testing
}  // namespace quorvex
