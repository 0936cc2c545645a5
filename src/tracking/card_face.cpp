/*
 * Turns a 16-bit code into the geometry of its printed face, a 6 x 6 grid of dark and light cells,
 * and compares codes cell by cell. All but the plain bit count rest on one lookup of a cell's
 * colour, so points, edges, picture and rival test share one layout. Coordinates are in cells:
 * centres on whole numbers, grid lines half way between, rows growing downward.
 */
#include "tracking/card_face.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

bool faceCellDark(int code, int column, int row) {
    // Outside the grid counts as light, so callers may probe beyond the outline without bounds
    // checks.
    if (column < 0 || column > 5 || row < 0 || row > 5) {
        return false;
    }
    if (column == 0 || column == 5 || row == 0 || row == 5) {
        return true;
    }
    // Inner cell (row r, column c), counted 1..4 from the printed top-left,
    // is bit 15 - 4 (r - 1) - (c - 1).
    const int bit = 15 - 4 * (row - 1) - (column - 1);
    // Row 2, column 3 reads bit 15 - 4 - 2 = 9; a set bit is a dark cell.
    return ((code >> bit) & 1) != 0;
}

std::vector<cv::Point2f> faceFeatures(int code) {
    std::vector<cv::Point2f> features;
    // Grid line k runs between cells k - 1 and k; a crossing touches four cells.
    for (int row = 0; row <= 6; ++row) {
        for (int column = 0; column <= 6; ++column) {
            const bool a = faceCellDark(code, column - 1, row - 1);
            const bool b = faceCellDark(code, column, row - 1);
            const bool c = faceCellDark(code, column - 1, row);
            const bool d = faceCellDark(code, column, row);
            const int dark = a + b + c + d;
            // One or three dark: a corner. Two dark across the diagonal: a
            // chequer crossing. Two side by side is a straight edge.
            if (dark == 1 || dark == 3 || (dark == 2 && a == d)) {
                features.emplace_back(column - 0.5f, row - 0.5f);
            }
        }
    }
    return features;
}

std::vector<FaceEdge> faceEdges(int code, int perCell) {
    std::vector<FaceEdge> edges;
    // Cells -1..6: the margin's inner sides are the black square's outline.
    for (int row = -1; row <= 6; ++row) {
        for (int column = -1; column <= 6; ++column) {
            const bool here = faceCellDark(code, column, row);
            // The side to the right of this cell, and the one below it.
            const bool right = faceCellDark(code, column + 1, row);
            const bool below = faceCellDark(code, column, row + 1);
            for (int k = 0; k < perCell; ++k) {
                // Middles of equal parts, clear of the cell's corners: perCell 2 gives -0.25 and
                // 0.25.
                const float along = -0.5f + (k + 0.5f) / perCell;
                if (here != right && column < 6) {
                    // The second vector is the unit normal, pointing from dark to light.
                    edges.push_back({cv::Point2f(column + 0.5f, row + along),
                                     cv::Point2f(here ? 1.0f : -1.0f, 0.0f)});
                }
                if (here != below && row < 6) {
                    edges.push_back({cv::Point2f(column + along, row + 0.5f),
                                     cv::Point2f(0.0f, here ? 1.0f : -1.0f)});
                }
            }
        }
    }
    return edges;
}

void drawFace(int code, int pxPerCell, cv::Mat& face) {
    face.create(kFaceCells * pxPerCell, kFaceCells * pxPerCell, CV_8UC1);
    for (int v = 0; v < face.rows; ++v) {
        unsigned char* line = face.ptr<unsigned char>(v);
        const float y = kFaceOriginCells + (v + 0.5f) / pxPerCell;
        // A bare cast would truncate toward zero and put y = -0.7 in the dark border row 0 instead
        // of light row -1.
        const int row = static_cast<int>(std::floor(y + 0.5f));
        for (int u = 0; u < face.cols; ++u) {
            const float x = kFaceOriginCells + (u + 0.5f) / pxPerCell;
            const int column = static_cast<int>(std::floor(x + 0.5f));
            line[u] = faceCellDark(code, column, row) ? 0 : 255;
        }
    }
}

int differingCells(int first, int second) {
    int count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per differing cell.
    for (int bits = (first ^ second) & 0xffff; bits != 0; bits &= bits - 1) {
        ++count;
    }
    return count;
}

bool tellsApart(const CellReads& reads, int code, const std::vector<int>& rivals, int minTelling,
                int* rival) {
    for (int other : rivals) {
        if (other == code) {
            continue;
        }
        int differ = 0, telling = 0;
        for (int row = 1; row <= 4; ++row) {
            for (int column = 1; column <= 4; ++column) {
                const bool dark = faceCellDark(code, column, row);
                if (dark == faceCellDark(other, column, row)) {
                    continue;
                }
                ++differ;
                const int read = reads[row][column];
                if (read != 0) {
                    // Negative reads mean dark; a zero read votes for neither code.
                    telling += (read < 0) == dark ? 1 : -1;
                }
            }
        }
        // Codes differing in fewer than minTelling cells need every one of those to agree. With 6
        // differing and minTelling 4, five votes for and one against just pass. The first rival to
        // fail ends the search, and only then is *rival written.
        if (telling < std::min(differ, minTelling)) {
            if (rival != nullptr) {
                *rival = other;
            }
            return false;
        }
    }
    return true;
}

}  // namespace quorvex
