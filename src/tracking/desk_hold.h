// Holding the followed card (the game's table) with the desk while an arm
// covers it wholly: the cards seen both in the last frame where it was placed
// and now lie on the same desk, and where they agree on one motion of the
// desk's plane the covered card moved with it.
//
// The rules, each a function of its inputs:
// - fitDeskMotion: the desk's motion from the cards seen then and now; a card
//   that moved against the others (carried by the hand) is left out, two or
//   more must agree, and none is taken when they cannot be told apart.
// - surroundSeen / readPlace: whether the card's surroundings show the desk
//   they showed when the card was last seen whole, and what its place shows
//   of its printed face. Surroundings seen again with no face in them: the
//   arm has left without the card; another face at its place: another card
//   lies there.
// DeskHold keeps what the rules need from frame to frame.
//
// Corners are model corners 0..3 in stored-frame pixels; grid coordinates as
// in tracker_stages.h.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

#include "tracking/face_reading.h"
#include "tracking/marker_registry.h"
#include "tracking/tracker_params.h"

namespace quorvex {

// The desk's motion (a homography of the picture, `then` to now) on which the
// cards of `then` and `now` other than `except` that both hold agree: each
// card lies within params.holdAgreementPx (every corner) of where the motion
// fitted to the others takes it (two cards: of the motion fitted to both,
// and they lie as far apart on the desk as they lay, within
// params.holdDistanceChangeM). While more than two remain and they
// disagree, the card without which the others agree best is left out;
// false when fewer than params.minHoldCards agree. `kept` (may be null)
// receives the codes of the cards the motion rests on.
bool fitDeskMotion(const std::vector<TrackedMarker>& then, const std::vector<TrackedMarker>& now,
                   int except, const TrackerParams& params, cv::Matx33d& motion,
                   std::vector<int>* kept = nullptr);

// Grey values of the desk just outside a card at `corners` (a ring of
// kSurroundPoints places a little beyond its paper's edge); negative where a
// place lies outside the picture.
constexpr int kSurroundPoints = 40;
using CardSurround = std::array<float, kSurroundPoints>;
void sampleSurround(const cv::Mat& grey, const cv::Point2f corners[4], CardSurround& surround);

// Whether the surroundings of a card at `corners` show what `reference` did:
// at least params.holdSurroundShare of the places seen in both within
// params.holdSurroundGreyLevels. An arm over the card lies over its
// surroundings too, on its way from the picture's edge.
bool surroundSeen(const cv::Mat& grey, const cv::Point2f corners[4], const CardSurround& reference,
                  const TrackerParams& params);

// What the place of a card at `corners` shows of the printed face of `code`.
enum class PlaceShows {
    Face,     // at least params.holdFaceCells cells read clearly its way, no
              // more disagreeing than following allows
    Other,    // ink where the face has paper, in params.holdOtherInkCells
              // cells or more: another card's print (ink as dark as the
              // card's own where it was seen whole, `seenWhole`)
    Nothing,  // too little reads clearly to say (an arm, the bare desk)
};
PlaceShows readPlace(const cv::Mat& grey, int code, const cv::Point2f corners[4],
                     const CardLevels& seenWhole, const TrackerParams& params);

class DeskHold {
  public:
    // The card was placed in this frame at `corners` among `cards` (the
    // frame's registry, the card itself included). `seenWhole`: detected with
    // its whole outline, so that its surroundings are the desk's.
    void placed(const cv::Mat& grey, const cv::Point2f corners[4],
                const std::vector<TrackedMarker>& cards, bool seenWhole);
    // The card `code` could not be placed in this frame: where the desk holds
    // it, from the cards found in it (`cards`). False, and the card let go
    // until placed again, when the cards do not agree on the desk's motion,
    // when its place shows another card's print or its surroundings the
    // desk without its face, after params.holdMaxFrames, and in a picture of
    // another size (not the next frame of the same camera). A hold goes on
    // only from frame to frame: a frame without the card placed or held ends it.
    bool hold(const cv::Mat& grey, int code, const std::vector<TrackedMarker>& cards,
              const TrackerParams& params, cv::Point2f held[4]);
    // Lets the card go (another card is detected at its place, frames that do
    // not follow one another).
    void letGo() { age = -1; }
    bool holding() const { return age > 0; }

  private:
    std::vector<TrackedMarker> anchorCards;  // the frame where the card was last placed
    cv::Point2f anchor[4];                   // the card's corners there
    cv::Size anchorSize;                     // that frame's size, px
    CardSurround surround{};                 // its surroundings when last seen whole
    CardLevels levels;                       // its ink and paper then
    bool surroundKnown = false;
    int age = -1;  // frames since it was placed (-1: let go)
};

}  // namespace quorvex
