#include "app/marker_buttons.h"

#include "tracking/marker_tracker.h"

namespace quorvex {

void MarkerButtons::setup(const MarkerTracker* markerTracker, int left, int right) {
    tracker = markerTracker;
    leftCode = left;
    rightCode = right;
}

void MarkerButtons::update() {
    if (leftCode == 0 || rightCode == 0 || tracker == nullptr) {
        return;
    }
    leftPressed = !tracker->isTracked(leftCode);
    rightPressed = !tracker->isTracked(rightCode);
}

}  // namespace quorvex
