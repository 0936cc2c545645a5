// Aligning a card's printed face with the picture by its edges: every edge
// place of the face (card_face.h) is searched for along its normal, and the
// homography from the grid to the picture is fitted to what was found,
// robustly, so that a hand's edges weigh nothing.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "tracking/card_face.h"
#include "tracking/face_reading.h"

namespace quorvex {

// Edge places per cell side (faceEdges) that the alignment is made with.
constexpr int kEdgePlacesPerCell = 3;

// Where the picture's grey value steps from dark to light along `normal`
// (unit, picture) within `range` px of `at`: the signed distance from `at`,
// in `offset`. A sharp edge is where the value rises most steeply (over two
// pixels, at least minStep); an edge smeared by motion into a long ramp has
// no steep place, and is where the ramp crosses `level` (the card's mid
// grey) rising by at least minRampRise, which is the edge's place under a
// blur that is even about the frame's moment. Three parallel lines a pixel
// apart are averaged. False when no such edge lies within reach, or the
// search leaves the picture.
bool findEdge(const cv::Mat& grey, cv::Point2f at, cv::Point2f normal, float range, double level,
              double minStep, double minRampRise, float& offset);

// Moves `gridToPicture` so that the edges of the face lie on the picture's
// edges: for every edge place the picture's edge is searched along the
// normal, and the eight entries of the homography (h33 = 1) are fitted to
// the distances along the normals, robustly (Tukey weights), a few passes
// with a shrinking search. `support` receives the edge places (grid) that
// support the result. False when the fit has nothing to go by.
bool alignEdges(const cv::Mat& grey, const std::vector<FaceEdge>& edges, const CardLevels& levels,
                cv::Matx33d& gridToPicture, std::vector<cv::Point2f>& support);

}  // namespace quorvex
