// A player's hand lying on a rendered desk picture: forearm, palm, four
// fingers and a thumb, palm down, with the soft shadow it casts on the desk.
// The virtual desk draws it over a pressed button card; the tracking tests
// and the tracking benchmark lay it over cards to see what the tracker makes
// of a card it can only partly see.
//
// The skin is shaded (rounded toward the edges, darker creases between the
// fingers) and textured with blotches and grain, so that no part of it is one
// flat colour a detector could single out. Everything is drawn here from
// geometry and a seeded random texture: the same placement gives the same
// pixels.
#pragma once

#include <opencv2/core.hpp>

namespace quorvex {

struct HandPlacement {
    // Stored-frame pixel (column, row) of the middle fingertip.
    cv::Point2f fingertip{320.0f, 240.0f};
    // Stored-frame direction from the fingertips toward the elbow; the arm
    // runs that way out of the picture. Need not be unit length. The default
    // points toward stored row 0, the bottom of the upright picture, where
    // the player sits.
    cv::Point2f armDirection{0.0f, -1.0f};
    // Width of the palm across the knuckles, in pixels; every other measure
    // of the hand follows from it (a fingertip lies about 0.9 widths beyond
    // the knuckles, the wrist 1.9 widths behind the fingertip).
    float widthPx = 80.0f;
    bool leftHand = false;  // which side the thumb lies on
    // Where the shadow falls on the desk relative to the hand (stored-frame
    // pixels), and how much of the light it takes away at its darkest
    // (0: no shadow, 1: black). Its edge is soft over about a fifth of a width.
    cv::Point2f shadowOffset{6.0f, -9.0f};
    float shadowStrength = 0.45f;
    unsigned textureSeed = 1;  // the skin's blotches and grain
};

// Draws the hand and its shadow over `frame` (CV_8UC3, stored bottom row
// first) in place. Parts outside the frame are clipped; a hand wholly
// outside leaves the frame unchanged. Throws std::invalid_argument for a
// frame of another type, a width that is not positive or an arm direction of
// zero length.
void drawHand(cv::Mat& frame, const HandPlacement& hand);

// An arm reaching over a card from its near edge (the lower one in stored
// rows: the player's side), as a player reaches past the table card for a
// bumper: at `cover` 0 the fingertips touch the near edge, at 1 the palm lies
// over the whole card and the fingers beyond it. `card`: the card's corners
// in stored-frame pixels; `widthInCards`: the palm's width across the
// knuckles, in the card's widths (an adult's palm over an 8 cm card is about
// 1.3).
HandPlacement armOverCard(const cv::Point2f card[4], float cover, float widthInCards = 1.3f);

// Where the hand itself (not its shadow) covers a picture of `size`: a CV_8UC1
// mask, 255 on pixels the hand covers at least half, 0 elsewhere. The same
// shape drawHand draws, for the truth of tests and benchmarks.
cv::Mat handMask(cv::Size size, const HandPlacement& hand);

}  // namespace quorvex
