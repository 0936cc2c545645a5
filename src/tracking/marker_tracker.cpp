#include "tracking/marker_tracker.h"

#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "pose/pose_estimate.h"

namespace quorvex {

MarkerTracker::MarkerTracker() = default;

void MarkerTracker::raiseThreshold() {
    threshold = (threshold + kThresholdStep) % 256;
}

void MarkerTracker::lowerThreshold() {
    int t = threshold - kThresholdStep;
    threshold = (t < 0 ? 0 : t) % 256;
}

bool MarkerTracker::toGrey(const cv::Mat& frame) {
    if (frame.empty() || frame.dims != 2) {
        return false;
    }
    const cv::Mat* eight = &frame;
    if (frame.depth() != CV_8U) {
        // Cameras deliver 8-bit frames; anything else is brought to 8 bits,
        // 16-bit values by their high byte, the rest saturated.
        double scale = frame.depth() == CV_16U ? 1.0 / 256.0 : 1.0;
        frame.convertTo(wideImage, CV_8U, scale);
        eight = &wideImage;
    }
    switch (eight->channels()) {
        case 1:
            eight->copyTo(greyImage);
            return true;
        case 3:
            cv::cvtColor(*eight, greyImage, cv::COLOR_BGR2GRAY);
            return true;
        case 4:
            cv::cvtColor(*eight, greyImage, cv::COLOR_BGRA2GRAY);
            return true;
        default:
            return false;
    }
}

void MarkerTracker::processFrame(const cv::Mat& frame) {
    tracked.clear();
    // The working images keep their size from frame to frame: only the first
    // frame, or one of another size, allocates.
    if (!toGrey(frame)) {
        return;
    }
    cv::threshold(greyImage, binaryImage, threshold, 255, cv::THRESH_BINARY);
    // Two levels: outer boundaries of bright regions, and the holes in them.
    // A hole (a contour with a parent) bounds a dark region enclosed by bright
    // pixels, such as a marker's black square on lighter paper.
    cv::findContours(binaryImage, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (size_t i = 0; i < contours.size(); ++i) {
        const std::vector<cv::Point>& contour = contours[i];
        cv::Rect box = cv::boundingRect(contour);
        if (static_cast<int64_t>(box.width) * box.height < minQuadArea) {
            continue;
        }
        if (hierarchy[i][3] < 0) {
            continue;
        }
        examineCandidate(contour);
    }
}

void MarkerTracker::examineCandidate(const std::vector<cv::Point>& contour) {
    double perimeter = cv::arcLength(contour, true);
    cv::approxPolyDP(contour, polygon, 0.02 * perimeter, true);
    if (polygon.size() != 4) {
        return;
    }
    cv::Point2f corners[4];
    if (!refineCorners(polygon, corners)) {
        return;
    }
    int code = readCode(corners);
    if (code < 0) {
        return;
    }
    auto entry = markerConfig.find(code);
    if (entry == markerConfig.end()) {
        return;
    }
    const MarkerConfigEntry& e = entry->second;
    const float halfWidth = greyImage.cols * 0.5f;
    const float halfHeight = greyImage.rows * 0.5f;
    cv::Point2f ordered[4];
    cv::Point2f centred[4];
    for (int i = 0; i < 4; ++i) {
        ordered[i] = corners[(i + e.rotation) % 4];
        centred[i] = cv::Point2f(ordered[i].x - halfWidth, ordered[i].y - halfHeight);
    }
    Quaternion rotation;
    Vector3 translation;
    const float focal =
        CameraModel::forPicture(greyImage.cols, greyImage.rows, focalAt640Px).focalPx;
    if (!estimateMarkerPose(rotation, translation, centred, e.size, focal)) {
        return;
    }
    MarkerPose pose;
    pose.tx = translation.x;
    pose.ty = translation.y;
    pose.tz = translation.z;
    pose.qx = rotation.x;
    pose.qy = rotation.y;
    pose.qz = rotation.z;
    pose.qw = rotation.w;
    const float values[7] = {pose.tx, pose.ty, pose.tz, pose.qx, pose.qy, pose.qz, pose.qw};
    for (float v : values) {
        if (!std::isfinite(v)) {
            return;
        }
    }
    // One entry per configured code: a later candidate of the same frame wins.
    TrackedMarker* slot = nullptr;
    for (TrackedMarker& m : tracked) {
        if (m.code == e.code) {
            slot = &m;
        }
    }
    if (slot == nullptr) {
        tracked.emplace_back();
        slot = &tracked.back();
    }
    slot->code = e.code;
    slot->pose = pose;
    std::copy(ordered, ordered + 4, slot->corners);
}

}  // namespace quorvex
