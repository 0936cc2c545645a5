// The printed face of a card as the follower matches it: which cells are
// dark, the places where a corner of the pattern can be matched as a point,
// and the places along its edges where the grey value steps from dark to light.
//
// Grid coordinates as in tracker_stages.h: x the column and y the row of the
// 6 x 6 cells of the black square, cell centres on whole numbers 0..5; the
// white margin is the ring of cells -1 and 6 around it.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace quorvex {

// Cell (column, row) of the printed face of `code`: the ring and the code's
// dark cells are dark; the margin and anything beyond it is light.
bool faceCellDark(int code, int column, int row);

// The grid places where cells of the face meet so that the grey value
// changes in two directions: the black square's outer corners, the ring's
// inner corners where a code cell is light, and the corners of the code's
// cells. Points along a straight edge are left out: they cannot be matched
// along the edge.
std::vector<cv::Point2f> faceFeatures(int code);

// A place on an edge of the face, and the unit normal there (grid units)
// pointing from the dark cell to the light one.
struct FaceEdge {
    cv::Point2f at;
    cv::Point2f towardLight;
};
// `perCell` places along every cell side that separates a dark cell from a
// light one, spread evenly and kept off the cell's corners.
std::vector<FaceEdge> faceEdges(int code, int perCell);

// The face of `code` over grid -1.5 .. 6.5 (the black square, its margin and
// half a cell beyond), `pxPerCell` pixels a cell: 0 dark, 255 light. Pixel
// (u, v) has its centre at grid (-1.5 + (u + 0.5) / pxPerCell, ...).
void drawFace(int code, int pxPerCell, cv::Mat& face);
// Grid coordinate of the face picture's left and top edge, and its width in cells.
constexpr float kFaceOriginCells = -1.5f;
constexpr int kFaceCells = 8;

}  // namespace quorvex
