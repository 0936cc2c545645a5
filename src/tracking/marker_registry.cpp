#include <algorithm>

#include "pose/pose_math.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

const TrackedMarker* MarkerTracker::find(int code) const {
    for (const TrackedMarker& m : tracked) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

bool MarkerTracker::isTracked(int code) const {
    return find(code) != nullptr;
}

bool MarkerTracker::getPose(int code, MarkerPose& pose) const {
    const TrackedMarker* m = find(code);
    if (m == nullptr) {
        return false;
    }
    pose = m->pose;
    return true;
}

bool MarkerTracker::getRelativePose(int a, int b, MarkerPose& pose) const {
    const TrackedMarker* ma = find(a);
    if (ma == nullptr) {
        return false;
    }
    const TrackedMarker* mb = find(b);
    if (mb == nullptr) {
        return false;
    }
    // b's pose first, then back out of a's frame.
    pose = composePoses(mb->pose, invertPose(ma->pose));
    return true;
}

bool MarkerTracker::getCorners(int code, cv::Point2f out[4]) const {
    const TrackedMarker* m = find(code);
    if (m == nullptr) {
        return false;
    }
    std::copy(m->corners, m->corners + 4, out);
    return true;
}

std::vector<int> MarkerTracker::trackedCodes() const {
    std::vector<int> codes;
    codes.reserve(tracked.size());
    for (const TrackedMarker& m : tracked) {
        codes.push_back(m.code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace quorvex
