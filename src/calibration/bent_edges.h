// The joint fit's camera read back onto the cards' sides: how far it bends
// them, and what that bend does to the corners the tracker finds by meeting
// straight lines through each side's points.
#pragma once

#include <vector>

#include "calibration/joint_fit.h"

namespace quorvex::calibrate {

// The views with each corner moved from where the tracker's lines through the
// card's bent edges meet to where the fitted camera puts the corner itself:
// the tracker's bias through the fit's lens, taken off. Views unchanged when
// the fit has no lens.
std::vector<CardView> straightenedCorners(const std::vector<CardView>& views, const JointFit& fit);

// How far the fitted camera bends each view's sides: the largest distance
// (pixels) of a side's middle from the line through its ends, 0 for a view
// the fit does not hold (the fit's views must be the ones given).
std::vector<double> edgeBendingPx(const std::vector<CardView>& views, const JointFit& fit);

}  // namespace quorvex::calibrate
