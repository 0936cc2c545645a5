// A card's border as the tracker reads it: where short stripes across each
// side of the black square find its outer edge. The tracker fits a straight
// line through each side's points and meets the lines at the corners; the
// points themselves show more, where a lens bends the sides into curves.
#pragma once

#include <opencv2/core.hpp>

namespace quorvex {

// Stripes across each side, at equal parts of it, clear of the corners: four
// times the tracker's, for the lens (curvature) the tracker's lines ignore.
constexpr int kEdgePointsPerSide = 32;

struct CardEdges {
    // points[k] lie on the side from corner k to corner k + 1 (stored-frame
    // pixels), in order along it.
    cv::Point2f points[4][kEdgePointsPerSide];
};

// The edge points of the card whose corners (stored-frame pixels, in the
// order the tracker reports them) lie in `grey` (8-bit, the frame the
// tracker processed), with stripes laid along the sides between them: each
// stripe's steepest fall, as the tracker finds it, then placed where the
// grey across the edge balances (free of the pull toward whole pixels that
// the steepest fall has on sharp edges). False when a stripe finds no edge,
// or a side is too short to lay them on.
bool measureCardEdges(const cv::Mat& grey, const cv::Point2f corners[4], CardEdges& edges);

}  // namespace quorvex
