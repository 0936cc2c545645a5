/*
 * Keeps one record per code in a flat vector that is searched from the front, which suits a
 * handful of markers. record() overwrites or appends, and the lookups by code go through find(),
 * writing their output only once it has succeeded. Nothing here removes a single entry, so a
 * recorded code stays tracked until clear().
 */
#include "tracking/marker_registry.h"

#include <algorithm>

#include "pose/pose_math.h"

namespace quorvex {

namespace {
// More than the six game cards, so that a frame never grows the storage.
constexpr size_t kReservedMarkers = 16;
}  // namespace

MarkerRegistry::MarkerRegistry() {
    markers.reserve(kReservedMarkers);
}

void MarkerRegistry::record(int code, const MarkerPose& pose, const cv::Point2f corners[4],
                            bool followed, bool held) {
    TrackedMarker* slot = nullptr;
    for (TrackedMarker& m : markers) {
        if (m.code == code) {
            slot = &m;
        }
    }
    if (slot == nullptr) {
        // Growing past the reserved capacity moves the entries, so a reference taken earlier from
        // trackedMarkers() must not be used after this.
        markers.emplace_back();
        slot = &markers.back();
    }
    slot->code = code;
    slot->pose = pose;
    std::copy(corners, corners + 4, slot->corners);
    // A held marker counts as followed even when the caller passes followed as false, so held is
    // never set alone.
    slot->followed = followed || held;
    slot->held = held;
}

const TrackedMarker* MarkerRegistry::find(int code) const {
    for (const TrackedMarker& m : markers) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

bool MarkerRegistry::isTracked(int code) const {
    return find(code) != nullptr;
}

bool MarkerRegistry::getPose(int code, MarkerPose& pose) const {
    const TrackedMarker* m = find(code);
    if (m == nullptr) {
        return false;
    }
    pose = m->pose;
    return true;
}

bool MarkerRegistry::getRelativePose(int a, int b, MarkerPose& pose) const {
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

bool MarkerRegistry::getCorners(int code, cv::Point2f out[4]) const {
    const TrackedMarker* m = find(code);
    if (m == nullptr) {
        return false;
    }
    std::copy(m->corners, m->corners + 4, out);
    return true;
}

std::vector<int> MarkerRegistry::trackedCodes() const {
    std::vector<int> codes;
    codes.reserve(markers.size());
    for (const TrackedMarker& m : markers) {
        codes.push_back(m.code);
    }
    // Entries lie in the order they were first recorded since clear(), so the codes need sorting
    // here.
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace quorvex
