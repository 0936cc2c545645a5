// Reading a card's printed face where a homography lays it on the picture:
// the card's own dark and light grey there, which of the black square's
// cells read clearly dark or light, whether they agree with the printed
// face, and whether a side's outline looks cut short by something lying
// along it.
//
// `gridToPicture` maps grid coordinates (tracker_stages.h) to stored-frame
// pixels.
#pragma once

#include <opencv2/core.hpp>

#include "tracking/card_face.h"
#include "tracking/tracker_params.h"

namespace quorvex {

// The card's ink and paper as the picture shows them (grey levels).
struct CardLevels {
    double dark = 0.0;   // a low quantile of the ring's samples
    double light = 0.0;  // a high quantile of the margin's samples
};

// The card's levels under `gridToPicture`. False when too little of the ring
// or the margin lies in the picture, or when the levels lie less than
// `minContrast` apart.
bool cardLevels(const cv::Mat& grey, const cv::Matx33d& gridToPicture, int minContrast,
                CardLevels& levels);

// What the black square's cells read against the face of one code.
struct FaceReading {
    int clearCells = 0;      // cells that read clearly dark or light
    int clearCodeCells = 0;  // of them, the 16 code cells
    int mismatches = 0;      // clear cells that disagree with the printed face
    int cutSides = 0;        // sides whose dark ring has no paper beyond it
    CellReads reads{};       // every cell as read
};

// Reads the 36 cells of the black square of `code` under `gridToPicture`
// into `reading` (which should start empty). False when the card's levels
// cannot be told apart or a cell lies outside the picture; `reading` then
// holds the cells read before that.
bool readFace(const cv::Mat& grey, int code, const cv::Matx33d& gridToPicture,
              const TrackerParams& params, FaceReading& reading);

// Whether the whole face of `code` reads clearly at `corners`: every cell of
// the black square, at its centre and near its four corners, clearly as dark
// or as light as the printed face has it. Another card that reads as `code`
// only because a glare whitens (or a shadow darkens) the cells that tell them
// apart has a soft-edged patch where some of those places read neither.
bool faceReadsWhole(const cv::Mat& grey, int code, const cv::Point2f corners[4],
                    const TrackerParams& params);

}  // namespace quorvex
