#include "calibration/tracked_views.h"

#include <algorithm>

#include "tracking/card_edges.h"
#include "tracking/marker_tracker.h"

namespace quorvex::calibrate {

PictureCards trackedCardViews(const MarkerTracker& tracker) {
    PictureCards cards;
    for (const TrackedMarker& marker : tracker.trackedMarkers()) {
        const auto entry = tracker.getMarkerConfig().find(marker.code);
        // A card held with the desk (wholly under an arm) has no corners of
        // its own in this picture, only where the other cards say it lies:
        // no view of the camera.
        if (entry == tracker.getMarkerConfig().end() || marker.held) {
            continue;
        }
        CardView view;
        std::copy(marker.corners, marker.corners + 4, view.corners);
        view.edgeLength = entry->second.size;
        // A card followed by its face (a hand over it) may have its edges
        // hidden: its corners alone.
        CardEdges edges;
        if (!marker.followed && measureCardEdges(tracker.greyFrame(), marker.corners, edges)) {
            for (int side = 0; side < 4; ++side) {
                for (const cv::Point2f& at : edges.points[side]) {
                    view.sidePoints.push_back({side, at});
                }
            }
        }
        cards.push_back(view);
    }
    return cards;
}

}  // namespace quorvex::calibrate
