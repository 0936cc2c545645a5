/*
 * Turns the tracker's current markers into card views for the calibration, pairing each marker's
 * four corners with the edge length configured for its code; a marker whose code has no entry is
 * dropped.
 */
#include "tracked_views.h"

#include <algorithm>

#include "tracking/marker_tracker.h"

namespace quorvex::calibrate {

PictureCards trackedCardViews(const MarkerTracker& tracker) {
    PictureCards cards;
    for (const TrackedMarker& marker : tracker.trackedMarkers()) {
        const auto entry = tracker.getMarkerConfig().find(marker.code);
        if (entry == tracker.getMarkerConfig().end()) {
            continue;
        }
        CardView view;
        std::copy(marker.corners, marker.corners + 4, view.corners);
        view.edgeLength = entry->second.size;
        cards.push_back(view);
    }
    return cards;
}

}  // namespace quorvex::calibrate
