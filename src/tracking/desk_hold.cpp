#include "tracking/desk_hold.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

#include "pose/pose_homography.h"
#include "tracking/card_face.h"
#include "tracking/face_reading.h"
#include "tracking/picture_sampling.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// The ring of the surroundings in grid coordinates: half a cell beyond the
// paper's edge (grid -1.5 .. 6.5), clear of its blur, near enough to lie on
// the desk beside the card rather than on the next card.
constexpr float kSurroundFrom = -2.0f, kSurroundTo = 7.0f;
constexpr int kPointsPerSide = kSurroundPoints / 4;

cv::Point2f surroundPoint(int k) {
    const int side = k / kPointsPerSide;
    const float t = kSurroundFrom +
                    (kSurroundTo - kSurroundFrom) * ((k % kPointsPerSide) + 0.5f) / kPointsPerSide;
    switch (side) {
        case 0:
            return {t, kSurroundFrom};
        case 1:
            return {kSurroundTo, t};
        case 2:
            return {t, kSurroundTo};
        default:
            return {kSurroundFrom, t};
    }
}

const TrackedMarker* findCard(const std::vector<TrackedMarker>& cards, int code) {
    for (const TrackedMarker& m : cards) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

// The motion fitted to the cards `use` (indices into the pairs); false when
// no motion fits.
bool fitMotion(const std::vector<const TrackedMarker*>& then,
               const std::vector<const TrackedMarker*>& now, const std::vector<size_t>& use,
               cv::Matx33d& motion) {
    std::vector<cv::Point2f> from, to;
    for (size_t i : use) {
        from.insert(from.end(), then[i]->corners, then[i]->corners + 4);
        to.insert(to.end(), now[i]->corners, now[i]->corners + 4);
    }
    const cv::Mat h = cv::findHomography(from, to, 0);
    if (h.empty()) {
        return false;
    }
    motion = cv::Matx33d(h);
    return true;
}

// How far the card of pair `i` lies from where the motion takes it: its
// farthest corner (px).
double missedBy(const TrackedMarker& then, const TrackedMarker& now, const cv::Matx33d& motion) {
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = mapGridPoint(motion, then.corners[k]) - now.corners[k];
        const double distance = std::hypot(d.x, d.y);
        worst = std::isfinite(distance) ? std::max(worst, distance) : HUGE_VAL;
    }
    return worst;
}

// The cells that are paper on the face of `code` and read as dark as ink (as
// the card's ink and paper looked when it was seen whole: `levels`) at their
// centre and at four places a quarter cell from it: the whole cell inked.
// Skin, a glare or light cloth over the card, and a hand's shadow on its
// paper, read lighter than ink; the crease between two fingers crosses a
// cell without darkening all of it.
int inkOnPaper(const cv::Mat& grey, int code, const cv::Matx33d& h, const CardLevels& levels,
               const TrackerParams& params) {
    constexpr float kQuarter = 0.25f;
    const cv::Point2f places[5] = {{0.0f, 0.0f},
                                   {-kQuarter, -kQuarter},
                                   {kQuarter, -kQuarter},
                                   {-kQuarter, kQuarter},
                                   {kQuarter, kQuarter}};
    const double darkBelow = levels.dark + params.holdInkShare * (levels.light - levels.dark);
    int inked = 0;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            if (faceCellDark(code, column, row)) {
                continue;
            }
            bool dark = true;
            for (const cv::Point2f& d : places) {
                float value = 0.0f;
                dark = dark && greyAt(grey, mapGridPoint(h, cv::Point2f(column, row) + d), value) &&
                       value <= darkBelow;
            }
            inked += dark ? 1 : 0;
        }
    }
    return inked;
}

// How much farther apart (or nearer) two cards lie on the desk now than then
// (m): the desk's motion in the picture (the camera's) leaves it unchanged.
double distanceChange(const TrackedMarker& thenA, const TrackedMarker& nowA,
                      const TrackedMarker& thenB, const TrackedMarker& nowB) {
    const auto apart = [](const MarkerPose& p, const MarkerPose& q) {
        const double x = double(p.t.x) - q.t.x, y = double(p.t.y) - q.t.y,
                     z = double(p.t.z) - q.t.z;
        return std::sqrt(x * x + y * y + z * z);
    };
    return std::fabs(apart(nowA.pose, nowB.pose) - apart(thenA.pose, thenB.pose));
}

}  // namespace

bool fitDeskMotion(const std::vector<TrackedMarker>& then, const std::vector<TrackedMarker>& now,
                   int except, const TrackerParams& params, cv::Matx33d& motion,
                   std::vector<int>* kept) {
    std::vector<const TrackedMarker*> before, after;
    for (const TrackedMarker& m : now) {
        const TrackedMarker* old = findCard(then, m.code);
        if (m.code != except && old != nullptr) {
            before.push_back(old);
            after.push_back(&m);
        }
    }
    std::vector<size_t> use(before.size());
    for (size_t i = 0; i < use.size(); ++i) {
        use[i] = i;
    }
    // Each card is measured against the motion the others agree on: a
    // homography fitted to all of them bends to take a carried card in and
    // leaves every card within a pixel or two of it.
    const size_t fewest = static_cast<size_t>(std::max(2, params.minHoldCards));
    std::vector<size_t> rest;
    while (use.size() >= fewest) {
        size_t worstCard = 0;
        double worst = -1.0;
        if (use.size() == 2) {
            // One card's four corners alone carry their noise far, and a
            // homography (or an affine motion) bends to take two cards that
            // moved apart: two must also lie as far apart as they lay.
            const size_t p = use[0], q = use[1];
            worst = fitMotion(before, after, use, motion) &&
                            distanceChange(*before[p], *after[p], *before[q], *after[q]) <=
                                params.holdDistanceChangeM
                        ? std::max(missedBy(*before[p], *after[p], motion),
                                   missedBy(*before[q], *after[q], motion))
                        : HUGE_VAL;
        }
        // The card left out, when they disagree, is the one without which
        // the others agree best (a motion fitted to a carried card and one
        // other bends to both, and misses a third by far).
        double restBest = HUGE_VAL;
        for (size_t u = 0; u < use.size() && use.size() > 2; ++u) {
            rest = use;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(u));
            cv::Matx33d others;
            if (!fitMotion(before, after, rest, others)) {
                worst = HUGE_VAL;
                continue;
            }
            worst = std::max(worst, missedBy(*before[use[u]], *after[use[u]], others));
            double restMiss = 0.0;
            for (size_t i : rest) {
                restMiss = std::max(restMiss, missedBy(*before[i], *after[i], others));
            }
            if (restMiss < restBest) {
                restBest = restMiss;
                worstCard = u;
            }
        }
        if (worst <= params.holdAgreementPx) {
            if (!fitMotion(before, after, use, motion)) {
                return false;
            }
            if (kept != nullptr) {
                kept->clear();
                for (size_t i : use) {
                    kept->push_back(after[i]->code);
                }
            }
            return true;
        }
        if (use.size() <= fewest) {
            return false;  // they disagree, and which of them moved cannot be told
        }
        use.erase(use.begin() + static_cast<std::ptrdiff_t>(worstCard));
    }
    return false;
}

void sampleSurround(const cv::Mat& grey, const cv::Point2f corners[4], CardSurround& surround) {
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    for (int k = 0; k < kSurroundPoints; ++k) {
        float value = -1.0f;
        surround[k] = greyAt(grey, mapGridPoint(h, surroundPoint(k)), value) ? value : -1.0f;
    }
}

bool surroundSeen(const cv::Mat& grey, const cv::Point2f corners[4], const CardSurround& reference,
                  const TrackerParams& params) {
    CardSurround now;
    sampleSurround(grey, corners, now);
    int both = 0, agreeing = 0;
    for (int k = 0; k < kSurroundPoints; ++k) {
        if (now[k] >= 0.0f && reference[k] >= 0.0f) {
            ++both;
            agreeing += std::fabs(now[k] - reference[k]) <= params.holdSurroundGreyLevels ? 1 : 0;
        }
    }
    return both > 0 && agreeing >= params.holdSurroundShare * both;
}

PlaceShows readPlace(const cv::Mat& grey, int code, const cv::Point2f corners[4],
                     const CardLevels& seenWhole, const TrackerParams& params) {
    const cv::Matx33d h = homographyFromFourPoints(kGridCorners, corners);
    FaceReading reading;
    if (!readFace(grey, code, h, params, reading)) {
        return PlaceShows::Nothing;
    }
    if (inkOnPaper(grey, code, h, seenWhole, params) >= params.holdOtherInkCells) {
        return PlaceShows::Other;
    }
    const bool fewWrong = reading.mismatches <= params.maxFollowMismatchShare * reading.clearCells;
    if (fewWrong && reading.clearCells - reading.mismatches >= params.holdFaceCells) {
        return PlaceShows::Face;
    }
    return PlaceShows::Nothing;
}

void DeskHold::placed(const cv::Mat& grey, const cv::Point2f corners[4],
                      const std::vector<TrackedMarker>& cards, bool seenWhole) {
    anchorCards.assign(cards.begin(), cards.end());
    std::copy(corners, corners + 4, anchor);
    anchorSize = grey.size();
    if (seenWhole && cardLevels(grey, homographyFromFourPoints(kGridCorners, corners), 0, levels)) {
        sampleSurround(grey, corners, surround);
        surroundKnown = true;
    }
    age = 0;
}

bool DeskHold::hold(const cv::Mat& grey, int code, const std::vector<TrackedMarker>& cards,
                    const TrackerParams& params, cv::Point2f held[4]) {
    if (age < 0 || !surroundKnown || grey.size() != anchorSize || ++age > params.holdMaxFrames) {
        letGo();
        return false;
    }
    cv::Matx33d motion;
    if (!fitDeskMotion(anchorCards, cards, code, params, motion)) {
        letGo();
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        held[k] = mapGridPoint(motion, anchor[k]);
        if (!isFinitePoint(held[k])) {
            letGo();
            return false;
        }
    }
    const PlaceShows place = readPlace(grey, code, held, levels, params);
    if (place == PlaceShows::Other ||
        (place == PlaceShows::Nothing && surroundSeen(grey, held, surround, params))) {
        letGo();  // another card lies there, or the arm has left without the card
        return false;
    }
    return true;
}

}  // namespace quorvex
