// Accuracy of estimateMarkerPose beside solvePnP (SOLVEPNP_IPPE_SQUARE) on
// the same random views, printed as a table.
#pragma once

#include <ostream>

namespace quorvex::bench {

// Views per edge length (0.05 and 0.08 m) in the accuracy table.
constexpr int kAccuracyViewsPerEdge = 2000;

// Checks both methods on exact corners first (both must give the true pose:
// that proves the frame conversion for OpenCV), then prints median and 95th
// percentile of the errors for corner noise of 0, 0.25 and 0.5 px.
// Returns false if the exact-corner check fails.
bool printAccuracyTable(std::ostream& out);

}  // namespace quorvex::bench
