// Helpers shared by the tracking tests: the game's cards and their marker file
// (cards/game_cards.h, game_markers.h), poses and frames.
// Marker files go through writeTempFile (temp_folder.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "game_markers.h"
#include "pose/pose_homography.h"
#include "sources/marker_renderer.h"
#include "temp_folder.h"
#include "tracking/marker_tracker.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace testing {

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

// Draws the game's card of `role` at its printed size (renderMarker).
inline bool renderCard(cv::Mat& frame, CardRole role, const MarkerPose& pose,
                       cv::Point2f corners[4], const MarkerAppearance& look = MarkerAppearance(),
                       const CameraModel& camera = CameraModel()) {
    const GameCard& card = gameCard(role);
    return renderMarker(frame, card.code, card.sizeM, pose, corners, look, camera);
}

// A white BGR frame (stored bottom row first, like every program frame).
inline cv::Mat whiteFrame(int width = 640, int height = 480) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
}

// A tracker set up as the game sets one up: following the table card, the
// game's cards listed.
inline void setUpAsTheGame(MarkerTracker& tracker) {
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
}

// The same with the game's cards read from their marker file, written as
// `fileName`, as a player's list is read.
inline void setUpAsTheGame(MarkerTracker& tracker, const std::string& fileName) {
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(readMarkerConfig(writeTempFile(fileName, gameMarkerConfig())));
}

// The largest distance (px) between corresponding corners of two quads.
inline double worstCornerError(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
        worst = std::max(worst, cv::norm(a[k] - b[k]));
    }
    return worst;
}

// A flat hand over the near part of the card at `corners`: the band from
// its printed bottom edge up `share` of the card, a little wider than the
// card, with the forearm beyond, out of the picture's bottom. Skin reads
// neither dark nor light.
inline void coverNearPart(cv::Mat& frame, const cv::Point2f corners[4], float share) {
    const cv::Point2f up = share * (corners[0] - corners[1]);
    const cv::Point2f centre = 0.5f * (corners[1] + corners[2]);
    const cv::Point2f half = 0.6f * (corners[2] - corners[1]);
    const cv::Point2f below = -0.3f * (corners[0] - corners[1]);
    const cv::Point2f palm[4] = {centre - half + up, centre - half + below, centre + half + below,
                                 centre + half + up};
    fillConvexQuad(frame, palm, cv::Vec3b(120, 150, 200));
    const cv::Point2f down = -3.0f * (corners[0] - corners[1]);
    const cv::Point2f arm[4] = {palm[1], palm[1] + down, palm[2] + down, palm[2]};
    fillConvexQuad(frame, arm, cv::Vec3b(110, 140, 190));
}

// A glare: a soft round patch of light (Gaussian, `sigmaCells` of the card's
// cells) centred on grid place `at` of the card at `corners`, raising the
// grey by up to `lift` levels.
inline void addGlare(cv::Mat& frame, const cv::Point2f corners[4], cv::Point2f at, float sigmaCells,
                     float lift) {
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    const auto apply = [&](cv::Point2f g) {
        const cv::Vec3d p = h * cv::Vec3d(g.x, g.y, 1.0);
        return cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    };
    const cv::Point2f centre = apply(at);
    const cv::Point2f step = apply(at + cv::Point2f(1.0f, 0.0f)) - centre;
    const float sigmaPx = sigmaCells * std::hypot(step.x, step.y);
    const int reach = static_cast<int>(std::ceil(3.0f * sigmaPx));
    for (int y = std::max(0, static_cast<int>(centre.y) - reach);
         y <= std::min(frame.rows - 1, static_cast<int>(centre.y) + reach); ++y) {
        for (int x = std::max(0, static_cast<int>(centre.x) - reach);
             x <= std::min(frame.cols - 1, static_cast<int>(centre.x) + reach); ++x) {
            const float d2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            const float add = lift * std::exp(-0.5f * d2 / (sigmaPx * sigmaPx));
            cv::Vec3b& pixel = frame.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = cv::saturate_cast<unsigned char>(pixel[c] + add);
            }
        }
    }
}

// A shadow whose soft edge (`edgePx` wide) runs through the centre of the
// card at `corners`, parallel to its printed left and right sides: beyond
// it, on the card's printed right, a third of the light. The room light's
// shadows (sources/desk_light.h) are as deep.
inline void shadowHalf(cv::Mat& frame, const cv::Point2f corners[4], float edgePx = 12.0f) {
    const cv::Point2f centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
    const cv::Point2f across = (corners[3] - corners[0]) + (corners[2] - corners[1]);
    const cv::Point2f normal = across / static_cast<float>(cv::norm(across));
    constexpr float kGain = 0.33f;
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < frame.cols; ++x) {
            const float d = (cv::Point2f(x, y) - centre).dot(normal) / edgePx;
            const float t = std::clamp(0.5f + 0.5f * d, 0.0f, 1.0f);
            const float gain = 1.0f - (1.0f - kGain) * t * t * (3.0f - 2.0f * t);
            cv::Vec3b& pixel = frame.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = cv::saturate_cast<unsigned char>(gain * pixel[c]);
            }
        }
    }
}

}  // namespace testing
}  // namespace quorvex
