#include "app/marker_buttons.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/scene.h"
#include "tracking/marker_config.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

std::string cardWithCode(int code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    return markerName(code) + " (code " + hex + ")";
}

}  // namespace

bool isConfiguredCard(const MarkerTracker& tracker, int code) {
    const auto& config = tracker.getMarkerConfig();
    const auto entry = config.find(code);
    return entry != config.end() && entry->second.code == code;
}

void checkGameCards(const MarkerTracker& tracker, std::ostream& warnings) {
    if (!isConfiguredCard(tracker, kTableMarkerCode)) {
        throw std::runtime_error("The marker configuration does not list the " +
                                 cardWithCode(kTableMarkerCode) +
                                 ": the table cannot be shown. Add a line \"66#0.08\" to "
                                 "marker.cfg.");
    }
    const int cards[] = {kBumperMarkerCodes[0], kBumperMarkerCodes[1], kBumperMarkerCodes[2],
                         kLeftButtonCode, kRightButtonCode};
    for (int code : cards) {
        if (!isConfiguredCard(tracker, code)) {
            warnings << "Warning: marker.cfg does not list the " << cardWithCode(code)
                     << (code == kLeftButtonCode || code == kRightButtonCode
                             ? "; its flipper moves only by key"
                             : "; its bumper stays in its start place")
                     << std::endl;
        }
    }
}

void MarkerButtons::setup(const MarkerTracker* markerTracker, int left, int right) {
    tracker = markerTracker;
    leftCode = left;
    rightCode = right;
    leftConfigured = tracker != nullptr && isConfiguredCard(*tracker, left);
    rightConfigured = tracker != nullptr && isConfiguredCard(*tracker, right);
}

void MarkerButtons::update() {
    if (leftCode == 0 || rightCode == 0 || tracker == nullptr) {
        return;
    }
    leftPressed = leftConfigured && !tracker->isTracked(leftCode);
    rightPressed = rightConfigured && !tracker->isTracked(rightCode);
}

}  // namespace quorvex
