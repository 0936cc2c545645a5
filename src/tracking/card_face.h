// The printed face of a card as the follower matches it: which cells are
// dark, the places where a corner of the pattern can be matched as a point,
// and the places along its edges where the grey value steps from dark to light.
//
// Grid coordinates as in tracker_stages.h: x the column and y the row of the
// 6 x 6 cells of the black square, cell centres on whole numbers 0..5; the
// white margin is the ring of cells -1 and 6 around it.
#pragma once

#include <array>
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

// What a picture shows at the 6 x 6 cells of a black square, [row][column]:
// -1 clearly dark, 1 clearly light, 0 neither (a hand, a glare's edge, blur).
using CellReads = std::array<std::array<signed char, 6>, 6>;

// The cells in which the faces of two codes differ (only code cells can).
int differingCells(int first, int second);

// Whether `reads` tell the face of `code` apart from the face of every code
// in `rivals` (give each rival in all four quarter turns: a card may lie any
// way round). For one rival, the cells in which the two faces differ are the
// only ones that tell them apart: those read clearly the way of `code`, less
// those read clearly the rival's way, must reach the number of such cells,
// or `minTelling` when more differ. So a look-alike differing in two cells is
// told apart only when both read clearly, and the right way; a card that
// differs in many is told apart by a few of them when a hand hides the rest.
// A `minTelling` of 0 only asks that the telling cells read clearly do not
// favour a rival; a negative one (-16) tells every face apart.
// On false, `rival` (may be null) receives the first rival not told apart.
bool tellsApart(const CellReads& reads, int code, const std::vector<int>& rivals, int minTelling,
                int* rival = nullptr);

// The face of `code` over grid -1.5 .. 6.5 (the black square, its margin and
// half a cell beyond), `pxPerCell` pixels a cell: 0 dark, 255 light. Pixel
// (u, v) has its centre at grid (-1.5 + (u + 0.5) / pxPerCell, ...).
void drawFace(int code, int pxPerCell, cv::Mat& face);
// Grid coordinate of the face picture's left and top edge, and its width in cells.
constexpr float kFaceOriginCells = -1.5f;
constexpr int kFaceCells = 8;

}  // namespace quorvex
