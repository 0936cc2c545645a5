// The calibration's views of the cards a tracker found: the link between the
// game's tracker and the calibration, shared by the tool, its tests and its
// benchmark.
#pragma once

#include "calibration/calibration.h"

namespace quorvex {
class MarkerTracker;
}

namespace quorvex::calibrate {

// The cards `tracker` tracked in the frame it processed last, each with the
// printed size its marker list gives it (cards it does not list are left
// out), in the tracker's order; each card the tracker detected with the
// points of its sides that the tracker's stripes find.
PictureCards trackedCardViews(const MarkerTracker& tracker);

}  // namespace quorvex::calibrate
