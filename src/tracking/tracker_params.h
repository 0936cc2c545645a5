// The marker tracker's tunables, in one place. Every stage of the tracker
// (tracker_stages.h) takes them as an argument; MarkerTracker holds one copy.
// The defaults are the values the tracking bench was tuned with; each says
// why it is what it is.
#pragma once

#include <array>

namespace quorvex {

struct TrackerParams {
    // --- Binarisation (automatic mode) ---
    // A pixel is light when it is brighter than the mean of the window around
    // it less localOffset. The window is about as wide as a 5 cm card seen
    // from 60 cm, so that the light margin around a far card and the dark
    // ring of a near one both weigh in. The offset keeps flat paper and fine
    // texture (sensor noise, wood grain), whose pixels scatter around their
    // mean, light: every speckle left dark is one more contour to trace. On
    // the tracking bench 10 found as many cards as 7 in a third of the time;
    // 14 lost cards in a dim room.
    int localWindowPx = 31;  // odd, pixels
    int localOffset = 10;    // grey levels

    // --- Candidates ---
    // The smallest bounding box worth a look (px^2: a 20 px square card seen
    // somewhat slanted) and the shortest side of a clearly four-sided polygon.
    int minBoxArea = 240;
    double minSidePx = 10.0;
    // Douglas-Peucker tolerance as a share of the contour's perimeter, with a
    // floor (px) that keeps a few pixels of contour noise on small cards from
    // adding vertices.
    double polygonTolerance = 0.03;
    double minPolygonTolerancePx = 2.0;
    // A card whose corners are clipped in the binary picture (a dark object
    // close by darkens the local mean there; a far card seen steeply loses its
    // acute corners to blur) gives a fifth or sixth vertex at the cuts.
    // Coarser tolerances, tried in turn until at most four vertices are left,
    // take the cuts off: the first that serves keeps the most of the outline.
    std::array<double, 3> coarserTolerances = {0.04, 0.05, 0.06};

    // --- Corners ---
    // Smallest mean steepest fall (3 x 3 Sobel response along the stripe) of
    // the edge stripes: about a step of 20 grey levels, which the border of a
    // card in a dim room (paper at grey 50) still gives and flat paper does not.
    int minEdgeContrast = 80;

    // --- Code ---
    // Grey levels between a marker's ring and margin below which they cannot
    // be told apart from a flat patch with noise.
    int minCodeContrast = 20;
    // The followed card (the game's table) is taken from a detection whose code cell
    // nearest to the level lies less than this share of the ring-to-margin
    // contrast from it (0: on the level, 1: as dark as the ring or as light
    // as the margin) only when its printed face confirms it. Look-alikes read
    // from clutter (a drawn frame with a card inside it) have cells near the
    // level; so do true cards smeared by motion, which the face confirms.
    double minFollowedCodeClarity = 0.25;

    // --- Following (one card under a hand: MarkerTracker::setFollowedCode) ---
    // It is followed from where it was placed up to this many frames ago
    // (a third of a second at 30 a second), so that one frame in which the
    // hand hides too much of it does not lose it until the hand has gone.
    int followMemoryFrames = 10;
    // Lucas-Kanade window (px, odd) and pyramid levels above the frame. A
    // window of about a cell of a 8 cm card at 60 cm; three levels reach
    // motions of some 30 px.
    int followWindowPx = 15;
    int followPyramidLevels = 3;
    // A point tracked to the frame and back must land within this of where
    // it started (px).
    float followForwardBackwardPx = 1.0f;
    // Homography fit to the matched points: RANSAC inlier distance (px).
    double followRansacPx = 2.0;
    // Evidence: edge places of the face (three a cell side) found on the
    // picture's edges where the fit puts them, and the share of the black
    // square's area (in the card's own plane) that their hull covers. The
    // table card's face has about 130 such places; its outline alone 72.
    int minFollowPoints = 24;
    double minFollowSpread = 0.3;
    // Evidence: cells (of the 36 of the black square) whose grey value reads
    // clearly dark or light must agree with the card's printed face: at
    // least minFollowCells of them, minFollowCodeCells of them code cells
    // (the ring is the same on every card), and at most
    // maxFollowMismatchShare of the clear ones disagreeing (a shadow's edge
    // may flip one or two).
    int minFollowCells = 12;
    int minFollowCodeCells = 4;
    double maxFollowMismatchShare = 0.1;
    // Evidence against look-alikes: the cells in which the followed card's
    // face differs from another configured card's must read clearly its way,
    // all of them when fewer than this differ, at least this many (net of
    // those that read the other way) when more do. The game's bumper 2
    // differs from the table in two cells; a hand over half the table hides
    // at most one of the four cells that tell it from bumper 1 turned.
    // A card placed in the very last frame is held to less (card_follower.h:
    // its telling cells must only not favour another card), so that a hand
    // or a blur that hides them does not lose it. -16 leaves look-alikes to
    // the other rules.
    int minFollowTellingCells = 3;
    // A cell reads clearly when it lies at least this share of the contrast
    // away from the level: skin over a card is lighter than ink and darker
    // than paper, near the level (0.6: within a fifth of the contrast from
    // the ring's or the margin's grey).
    double followCellClarity = 0.6;
    // A detected table card is checked against its face; the face moves its
    // corners only when they disagree by more than this (px): on a card seen
    // whole both agree to a few tenths of a pixel.
    double faceAgreementPx = 1.0;
    // The followed card may not move farther than this share of its own
    // perimeter from its predicted place in one frame.
    double maxFollowJumpShare = 0.25;

    // --- Held with the desk (the followed card wholly under an arm) ---
    // Cards seen both in the last frame where the card was placed and now
    // carry it when at least this many agree on one motion of the desk: one
    // card alone cannot show that it was not carried.
    int minHoldCards = 2;
    // They agree when the motion fitted to the others takes every corner of
    // each within this of where it is found (px): corners are found to a few
    // tenths of a pixel, a card's own four carry that a few card widths
    // away, and a card a hand carries moves by several pixels a frame.
    double holdAgreementPx = 2.0;
    // Two cards alone agree only when their centres lie as far apart as they
    // lay, within this (m): a motion of the picture fitted to two cards
    // takes in one carried a card's width, and their poses give each
    // distance to a few millimetres at arm's length.
    double holdDistanceChangeM = 0.01;
    // The card's surroundings show the desk again (the arm has left) when at
    // least this share of their places is within this many grey levels of
    // what they showed when the card was last seen whole: noise, the camera's
    // drift over a textured desk and the light's slow changes stay within
    // it, skin over paper or wood does not, and an arm that covers the card
    // covers a quarter or more of its surroundings on its way.
    int holdSurroundGreyLevels = 24;
    double holdSurroundShare = 0.85;
    // The face is still there, in part, when this many of the black square's
    // cells read clearly its way (a quarter of the card shows about nine).
    int holdFaceCells = 6;
    // Another card's print lies at its place when this many cells that are
    // paper on its face read clearly dark all over (desk_hold.h): skin, a
    // glare or light cloth over the card reads lighter than ink, and one
    // cell may be a dark speck.
    int holdOtherInkCells = 2;
    // A place reads as ink when it lies within this share of the card's
    // contrast (as seen whole) above its ink: a hand's shadow takes half the
    // light from paper, and lies far above that.
    double holdInkShare = 0.25;
    // Held for at most this many frames since the card was last placed (5 s
    // at 30 a second): a reach to a far card, moving it and back takes two
    // or three seconds; beyond that a card lifted away whose surroundings
    // changed too is let go.
    int holdMaxFrames = 150;

    // --- One card is one card ---
    // A table detected where a look-alike card (one whose code differs from
    // the table's in fewer than kLookAlikeCells cells) lay in the last frame,
    // while that card is missing now, is taken for that card misread only
    // when it fits the card there: its size in the picture (quadSizeRatio)
    // and its distance from the camera, measured with that card's own edge,
    // each within this factor (a ratio, either way) of the card's in the last
    // frame; below 1 nothing is renamed. Between two frames of a hand-held
    // camera a card's size changes by a few per cent; the table card (8 cm)
    // where a 5 cm card lay at the same distance is 1.6 times its size, so
    // the limit lies about halfway (in ratio) to that.
    double maxMisreadSizeChange = 1.25;
};

}  // namespace quorvex
