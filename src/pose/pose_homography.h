// Projective transform of the plane through four point pairs, with no heap
// allocation: the marker pose is computed for every candidate of every frame.
#pragma once

#include <opencv2/core/matx.hpp>
#include <opencv2/core/types.hpp>

namespace quorvex {

// The 3x3 transform H with H(2,2) = 1 that takes each from[i] to to[i]
// (i = 0..3) in homogeneous coordinates. Sets up and solves the same 8x8
// linear system as cv::getPerspectiveTransform (LU with partial pivoting, in
// double precision) on fixed-size locals, so both give the same H.
// When the system is singular (repeated points, three on a line) every entry
// but H(2,2) = 1 is zero, as OpenCV returns it; non-finite points give
// non-finite entries. Nothing is checked beyond that.
cv::Matx33d homographyFromFourPoints(const cv::Point2f from[4], const cv::Point2f to[4]);

}  // namespace quorvex
