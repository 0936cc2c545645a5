// The registry of tracked markers: which configured markers the tracker found
// in the frame processed last, where their corners are and their poses. The
// tracker empties and refills it once per frame; the rest of the program only
// reads it.
#pragma once

#include <opencv2/core/types.hpp>
#include <vector>

#include "pose/pose_types.h"

namespace quorvex {

// A configured marker found in the frame processed last.
struct TrackedMarker {
    int code = 0;  // configured code
    MarkerPose pose;
    cv::Point2f corners[4];  // model corners 0..3, stored-frame pixels
    // Not found by detection: followed by its printed face, or held with the
    // desk while wholly covered (`held` too; desk_hold.h).
    bool followed = false;
    bool held = false;
};

class MarkerRegistry {
  public:
    MarkerRegistry();

    // Forgets every marker (the start of a frame). Keeps its storage.
    void clear() { markers.clear(); }
    // Records a marker found in this frame; a marker of the same configured
    // code found earlier in the frame is replaced.
    // `followed`: found by following the card rather than by detection;
    // `held`: placed where the desk holds it (followed then too).
    void record(int code, const MarkerPose& pose, const cv::Point2f corners[4],
                bool followed = false, bool held = false);

    bool isTracked(int code) const;
    // False (output untouched) unless the marker is tracked.
    bool getPose(int code, MarkerPose& pose) const;
    // Pose of marker b in the frame of marker a; false (output untouched)
    // unless both are tracked.
    bool getRelativePose(int a, int b, MarkerPose& pose) const;
    // The four refined corners of a tracked marker, model corners 0..3
    // (printed top-left, bottom-left, bottom-right, top-right).
    bool getCorners(int code, cv::Point2f out[4]) const;
    int trackedCount() const { return static_cast<int>(markers.size()); }
    // The configured codes found, in increasing order.
    std::vector<int> trackedCodes() const;
    const std::vector<TrackedMarker>& trackedMarkers() const { return markers; }

  private:
    const TrackedMarker* find(int code) const;

    std::vector<TrackedMarker> markers;  // one entry per configured code
};

}  // namespace quorvex
