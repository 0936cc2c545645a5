// Following a card from frame to frame by its printed face, for when a hand
// over it breaks the black square's outline and detection cannot find it.
//
// The card's face (ring, code cells, white margin; card_face.h) is drawn
// where the card is expected, with the grey levels the frame shows there; its
// corner points are matched into the frame (pyramidal Lucas-Kanade, forward
// and back) and a homography from the card's grid to the frame is fitted to
// the matches (RANSAC). From there (or from the expected place when too few
// points match) the face's edges are aligned with the frame's: every edge of
// the face is searched for along its normal and the homography fitted to
// what was found, robustly, so that a hand's edges weigh nothing. The result
// is accepted only on evidence: enough edge places that agree, spread over
// the card, and the cells that can be read agreeing with the card's code. It
// is always matched against the face, never against the last frame, so that
// it does not drift.
//
// The stages live in files of their own: point_matching.h, edge_alignment.h
// and face_reading.h (faceReadsWhole, the check of a whole face, is there).
//
// Corners are model corners 0..3 (printed top-left, bottom-left, bottom-right,
// top-right) in stored-frame pixels; grid coordinates as in tracker_stages.h.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "tracking/card_face.h"
#include "tracking/face_reading.h"
#include "tracking/point_matching.h"
#include "tracking/tracker_params.h"

namespace quorvex {

// What a following found, for the caller's checks and for tests.
struct FollowEvidence {
    int points = 0;       // edge places of the face found where the fit puts them
    double spread = 0.0;  // their hull's share of the black square's area
    int clearCells = 0;   // cells of the black square that read clearly dark or light
    int clearCodeCells = 0;
    int mismatches = 0;  // clear cells that disagree with the printed face
    int cutSides = 0;    // sides whose dark ring has no paper beyond it
    CellReads reads{};   // the black square's cells as read (card_face.h)
    int rival = -1;      // a configured code the reads could not tell apart from
};

// Work buffers kept from frame to frame.
struct FollowBuffers {
    PointMatchBuffers points;
    std::vector<FaceEdge> edges;  // the edge places of edgesCode's face
    int edgesCode = -1;
    std::vector<cv::Point2f> support;  // the edge places that support a fit
};

// Finds the card of `code` near `predicted` (its corners as expected in this
// frame) in `grey`. On success writes the corners found. `rivals` are the
// other configured codes in all four quarter turns: a face is taken only
// when its cells tell it apart from each of them (tellsApart, with
// params.minFollowTellingCells), so that a look-alike card lying where the
// card was is not followed. The tracker asks less of a card it placed in the
// very last frame (a minFollowTellingCells of 0): a hand or a motion blur
// over its telling cells must not lose it, and another card cannot have
// taken its place in a thirtieth of a second. `evidence` (may be null)
// receives what was measured, also on failure.
bool followCard(const cv::Mat& grey, int code, const cv::Point2f predicted[4],
                const TrackerParams& params, const std::vector<int>& rivals, FollowBuffers& buffers,
                cv::Point2f corners[4], FollowEvidence* evidence = nullptr);

// What the printed face says of a card found at some corners.
enum class FaceCheck {
    Agrees,       // the face's edges and cells are where the corners put them
    Corrected,    // they are, a little elsewhere: the corners were moved there
    Contradicts,  // enough cells can be read, and too many read wrong there
    CutShort,     // the corners agree, but along a side the dark ring has no
                  // paper beyond it: a straight edge lying along the card (a
                  // hand's) may have cut the outline short, or a shadow's
                  // edge lies there; the picture alone cannot tell
    Unsure,       // too little of the face can be seen to say
};
// The followed card as detection found it at `corners`, checked against its
// printed face. When the face's edges put the card more than
// faceAgreementPx elsewhere, with the evidence a following needs, `corners`
// move there.
FaceCheck checkOnFace(const cv::Mat& grey, int code, cv::Point2f corners[4],
                      const TrackerParams& params, FollowBuffers& buffers);

// Where a card placed at `last` in the last frame is expected in this one:
// moved as the cards seen in both frames moved (they lie on the same desk),
// as a homography when two or more are shared, as a shift with one, not at
// all with none. `lastShared` and `nowShared` hold four corners per shared card.
void predictCorners(const cv::Point2f last[4], const std::vector<cv::Point2f>& lastShared,
                    const std::vector<cv::Point2f>& nowShared, cv::Point2f predicted[4]);

}  // namespace quorvex
