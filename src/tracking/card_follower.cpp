#include "tracking/card_follower.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "pose/pose_homography.h"
#include "tracking/edge_alignment.h"
#include "tracking/picture_sampling.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// One card's face to align on one frame, from one start or more: the
// picture, the card and what it must be told apart from, its face's edge
// places and grey levels, and where the edge places that support a fit go.
// Holds references: it lives for one following or one check.
struct FaceAlignment {
    const cv::Mat& grey;
    int code;
    const TrackerParams& params;
    const std::vector<int>* rivals;  // a face must be told apart from each (null: none)
    const std::vector<FaceEdge>& edges;
    std::vector<cv::Point2f>& support;  // work buffer (grid)
    CardLevels levels;                  // the card's grey where it is expected
};

// A card found by aligning its face: its corners and the evidence for them.
struct AlignedFace {
    cv::Point2f corners[4];
    FollowEvidence evidence;
};

// The card aligned from the start `h` (grid to picture), with the evidence
// for it. The corners are written only when the face agrees.
FaceCheck alignAndCheck(const FaceAlignment& face, cv::Matx33d h, AlignedFace& found) {
    const TrackerParams& params = face.params;
    FollowEvidence& evidence = found.evidence;
    evidence = FollowEvidence();
    if (!alignEdges(face.grey, face.edges, face.levels, h, face.support)) {
        return FaceCheck::Unsure;
    }
    evidence.points = static_cast<int>(face.support.size());
    if (face.support.size() >= 3) {
        std::vector<cv::Point2f> hull;
        cv::convexHull(face.support, hull);
        evidence.spread = cv::contourArea(hull) / 36.0;  // the black square is 6 x 6 cells
    }
    if (evidence.points < params.minFollowPoints || evidence.spread < params.minFollowSpread) {
        return FaceCheck::Unsure;
    }
    FaceReading reading;
    const bool read = readFace(face.grey, face.code, h, params, reading);
    evidence.clearCells = reading.clearCells;
    evidence.clearCodeCells = reading.clearCodeCells;
    evidence.mismatches = reading.mismatches;
    evidence.cutSides = reading.cutSides;
    evidence.reads = reading.reads;
    if (!read || evidence.clearCells < params.minFollowCells ||
        evidence.clearCodeCells < params.minFollowCodeCells) {
        return FaceCheck::Unsure;
    }
    if (evidence.mismatches > params.maxFollowMismatchShare * evidence.clearCells) {
        return FaceCheck::Contradicts;
    }
    if (face.rivals != nullptr && !tellsApart(evidence.reads, face.code, *face.rivals,
                                              params.minFollowTellingCells, &evidence.rival)) {
        return FaceCheck::Contradicts;
    }
    cv::Point2f corners[4];
    for (int k = 0; k < 4; ++k) {
        corners[k] = mapGridPoint(h, kGridCorners[k]);
        if (!isFinitePoint(corners[k])) {
            return FaceCheck::Unsure;
        }
    }
    std::copy(corners, corners + 4, found.corners);
    return FaceCheck::Agrees;
}

// A face laid at `corners`: the homography from the grid and the card's
// grey levels there. False when the corners give no homography or no
// card-like contrast.
bool layFace(const cv::Mat& grey, const cv::Point2f corners[4], const TrackerParams& params,
             cv::Matx33d& h, CardLevels& levels) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return false;
    }
    h = homographyFromFourPoints(kGridCorners, corners);
    return std::fabs(cv::determinant(h)) > 0.0 &&
           cardLevels(grey, h, params.minCodeContrast, levels);
}

// The edge places of the face of `code`, made once per code.
const std::vector<FaceEdge>& faceEdgesOf(int code, FollowBuffers& buffers) {
    if (buffers.edgesCode != code) {
        buffers.edges = faceEdges(code, kEdgePlacesPerCell);
        buffers.edgesCode = code;
    }
    return buffers.edges;
}

double farthest(const cv::Point2f from[4], const cv::Point2f to[4]) {
    double distance = 0.0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = to[k] - from[k];
        distance = std::max(distance, static_cast<double>(std::hypot(d.x, d.y)));
    }
    return distance;
}

}  // namespace

bool followCard(const cv::Mat& grey, int code, const cv::Point2f predicted[4],
                const TrackerParams& params, const std::vector<int>& rivals, FollowBuffers& buffers,
                cv::Point2f corners[4], FollowEvidence* evidenceOut) {
    AlignedFace found;
    const auto done = [&](bool success) {
        if (evidenceOut != nullptr) {
            *evidenceOut = found.evidence;
        }
        return success;
    };
    cv::Matx33d h;
    CardLevels levels;
    if (!layFace(grey, predicted, params, h, levels)) {
        return done(false);  // nothing card-like where the card should be
    }
    const FaceAlignment face{
        grey, code, params, &rivals, faceEdgesOf(code, buffers), buffers.support, levels};
    // Start from the prediction; when that finds no card, from the matched
    // points' homography (the card moved farther than the prediction knew).
    // The prediction first: in a blurred frame the points match less well
    // than the other cards' motion predicts.
    cv::Matx33d starts[2] = {h, h};
    int startCount = 1;
    if (matchPoints(grey, code, h, levels, params, buffers.points, starts[1])) {
        ++startCount;
    }
    double perimeter = 0.0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f side = predicted[(k + 1) % 4] - predicted[k];
        perimeter += std::hypot(side.x, side.y);
    }
    for (int s = 0; s < startCount; ++s) {
        if (alignAndCheck(face, starts[s], found) != FaceCheck::Agrees ||
            farthest(predicted, found.corners) > params.maxFollowJumpShare * perimeter) {
            continue;
        }
        std::copy(found.corners, found.corners + 4, corners);
        return done(true);
    }
    return done(false);
}

FaceCheck checkOnFace(const cv::Mat& grey, int code, cv::Point2f corners[4],
                      const TrackerParams& params, FollowBuffers& buffers) {
    cv::Matx33d h;
    CardLevels levels;
    if (!layFace(grey, corners, params, h, levels)) {
        return FaceCheck::Unsure;
    }
    const FaceAlignment face{
        grey, code, params, nullptr, faceEdgesOf(code, buffers), buffers.support, levels};
    AlignedFace aligned;
    const FaceCheck check = alignAndCheck(face, h, aligned);
    if (check == FaceCheck::Agrees && aligned.evidence.cutSides > 0) {
        return FaceCheck::CutShort;
    }
    if (check != FaceCheck::Agrees) {
        return check;
    }
    if (farthest(corners, aligned.corners) <= params.faceAgreementPx) {
        return FaceCheck::Agrees;
    }
    std::copy(aligned.corners, aligned.corners + 4, corners);
    return FaceCheck::Corrected;
}

void predictCorners(const cv::Point2f last[4], const std::vector<cv::Point2f>& lastShared,
                    const std::vector<cv::Point2f>& nowShared, cv::Point2f predicted[4]) {
    std::copy(last, last + 4, predicted);
    if (lastShared.size() != nowShared.size() || lastShared.size() < 4) {
        return;
    }
    if (lastShared.size() >= 8) {
        const cv::Mat h = cv::findHomography(lastShared, nowShared, 0);
        if (!h.empty()) {
            std::vector<cv::Point2f> from(last, last + 4), to;
            cv::perspectiveTransform(from, to, h);
            if (std::all_of(to.begin(), to.end(), isFinitePoint)) {
                std::copy(to.begin(), to.end(), predicted);
                return;
            }
        }
    }
    cv::Point2f shift(0.0f, 0.0f);
    for (size_t k = 0; k < lastShared.size(); ++k) {
        shift += nowShared[k] - lastShared[k];
    }
    shift *= 1.0f / static_cast<float>(lastShared.size());
    for (int k = 0; k < 4; ++k) {
        predicted[k] += shift;
    }
}

}  // namespace quorvex
