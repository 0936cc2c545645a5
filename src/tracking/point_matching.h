// Matching a card's printed face into the picture by points: the face is
// drawn where the card is expected, with the card's grey levels there; the
// corners of its pattern (faceFeatures) are followed into the picture by
// pyramidal Lucas-Kanade, forward and back, and a homography from the grid
// to the picture is fitted to the matches (RANSAC). It reaches a card that
// moved farther than the edge search (edge_alignment.h) can.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "tracking/face_reading.h"
#include "tracking/tracker_params.h"

namespace quorvex {

// Work buffers kept from frame to frame.
struct PointMatchBuffers {
    cv::Mat face;  // the printed face of faceCode, drawn once per code
    int faceCode = -1;
    cv::Mat templ;  // the face drawn where the card is expected
    std::vector<cv::Point2f> gridPoints, templPoints, framePoints, backPoints;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> errors;
};

// The homography from the grid to the picture that the points of the face
// of `code`, drawn at `expected` (grid to picture) with `levels`, agree on
// where they match into `grey`, in `matched`. False when too few points match
// or agree (or the region around the card is smaller than the tracking window).
bool matchPoints(const cv::Mat& grey, int code, const cv::Matx33d& expected,
                 const CardLevels& levels, const TrackerParams& params, PointMatchBuffers& buffers,
                 cv::Matx33d& matched);

}  // namespace quorvex
