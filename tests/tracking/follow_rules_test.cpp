// Each rule of following the table card, shown on a small rendered fixture
// in which that rule decides: the memory of the last frames, the jump limit,
// the start from matched points, the edge search along a motion-blurred
// ramp, the spread of the evidence over the card, and a detected table that
// its face contradicts.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "sources/virtual_desk.h"
#include "tracking/card_face.h"
#include "tracking/card_follower.h"
#include "tracking/tracker_stages.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

constexpr int kTable = kTableMarkerCode;
// A followed card's corners against the truth (px).
constexpr double kFollowTolerancePx = 3.0;

using testing::coverNearPart;
using testing::worstCornerError;

// The desk at frame k, grey, with the table card's true corners.
class FollowRule : public ::testing::Test {
  protected:
    FollowRule() : desk(gameCardEntries(), false) {}

    cv::Mat colourAt(int k, cv::Point2f table[4]) {
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        EXPECT_TRUE(desk.cardCorners(kTable, table));
        return frame;
    }
    static cv::Mat grey(const cv::Mat& colour) {
        cv::Mat g;
        cv::cvtColor(colour, g, cv::COLOR_BGR2GRAY);
        return g;
    }
    bool follow(const cv::Mat& g, const cv::Point2f predicted[4], cv::Point2f found[4],
                FollowEvidence* evidence = nullptr, bool withRivals = true) {
        return followCard(g, kTable, predicted, params, withRivals ? rivals() : std::vector<int>(),
                          buffers, found, evidence);
    }
    // The game's other cards in every quarter turn.
    static std::vector<int> rivals() {
        std::vector<int> codes;
        for (const GameCard& card : kGameCards) {
            for (int turn = 0; turn < 4 && card.code != kTable; ++turn) {
                codes.push_back(MarkerTracker::rotateCode(card.code, turn));
            }
        }
        return codes;
    }
    static void shifted(const cv::Point2f in[4], cv::Point2f by, cv::Point2f out[4]) {
        for (int k = 0; k < 4; ++k) {
            out[k] = in[k] + by;
        }
    }
    static float side(const cv::Point2f corners[4]) {
        return static_cast<float>(cv::norm(corners[3] - corners[0]));
    }

    VirtualDesk desk;
    TrackerParams params;
    FollowBuffers buffers;
};

// The card slid farther than the edge search reaches from where it was
// expected (a sixth of its side), with nothing else on the desk moving to
// tell: aligned from the expected place its edges meet the wrong edges, and
// the points of its face, matched into the frame, find it.
TEST_F(FollowRule, MatchedPointsFindACardThatMovedBeyondTheEdgeSearch) {
    cv::Point2f truth[4];
    const cv::Mat frame = colourAt(0, truth);
    cv::Point2f predicted[4], found[4];
    shifted(truth, cv::Point2f(0.15f * side(truth), 0.075f * side(truth)), predicted);
    ASSERT_TRUE(follow(grey(frame), predicted, found));
    EXPECT_LT(worstCornerError(found, truth), kFollowTolerancePx);
}

// The same slide against a limit lowered below it (3 % of the perimeter, a
// quarter by default): not taken, however well the face matches there.
TEST_F(FollowRule, AJumpBeyondTheLimitIsRefused) {
    cv::Point2f truth[4];
    const cv::Mat frame = colourAt(0, truth);
    cv::Point2f predicted[4], found[4];
    shifted(truth, cv::Point2f(0.15f * side(truth), 0.075f * side(truth)), predicted);
    params.maxFollowJumpShare = 0.03;
    EXPECT_FALSE(follow(grey(frame), predicted, found));
}

// A frame smeared by the camera's motion (12 px along the rows): no printed
// edge steps steeply any more; the edges are found where the ramps cross the
// card's mid grey.
TEST_F(FollowRule, ABlurredFrameIsFollowedAlongItsRamps) {
    cv::Point2f truth[4];
    cv::Mat frame = colourAt(0, truth);
    coverNearPart(frame, truth, 0.35f);
    constexpr int kBlurPx = 12;
    const cv::Mat kernel = cv::Mat::ones(1, kBlurPx, CV_32F) / static_cast<float>(kBlurPx);
    cv::Mat blurred;
    cv::filter2D(frame, blurred, -1, kernel);
    cv::Point2f found[4];
    FollowEvidence evidence;
    ASSERT_TRUE(follow(grey(blurred), truth, found, &evidence));
    // The ramp's middle is the edge's place under a blur even about it.
    EXPECT_LT(worstCornerError(found, truth), kFollowTolerancePx);
}

// A hand over three quarters of the card: the edges found lie in a band
// along its far side, enough of them and enough clear cells, but they pin
// down too little of the card to take it. (Look-alikes are left out here:
// the cells left in view would not tell the table from every other card.)
TEST_F(FollowRule, EvidenceSpreadTooLittleIsRefused) {
    cv::Point2f truth[4];
    cv::Mat frame = colourAt(0, truth);
    coverNearPart(frame, truth, 0.74f);
    cv::Point2f found[4];
    FollowEvidence evidence;
    EXPECT_FALSE(follow(grey(frame), truth, found, &evidence, false));
    EXPECT_LT(evidence.spread, params.minFollowSpread);
    // Only the spread is short: without it the same face is taken.
    params.minFollowSpread = 0.0;
    EXPECT_TRUE(follow(grey(frame), truth, found, &evidence, false));
    EXPECT_GE(evidence.points, params.minFollowPoints);
}

// One frame with the whole card under a hand loses it; the memory of the last
// place finds it again under the hand in the frames after, for up to
// followMemoryFrames frames.
TEST_F(FollowRule, TheLastPlaceIsRememberedThroughAFrameWithoutTheCard) {
    struct Case {
        int memoryFrames;
        bool foundAfter;
        const char* what;
    };
    const Case cases[] = {
        {TrackerParams().followMemoryFrames, true, "the designed memory"},
        {2, false, "a memory shorter than the gap"},
    };
    constexpr int kHiddenFrames = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker);
        TrackerParams params = tracker.params();
        params.followMemoryFrames = c.memoryFrames;
        tracker.setParams(params);
        cv::Point2f truth[4];
        tracker.processFrame(colourAt(0, truth));
        ASSERT_TRUE(tracker.isTracked(kTable));
        for (int k = 1; k <= kHiddenFrames; ++k) {
            cv::Mat frame = colourAt(k, truth);
            coverNearPart(frame, truth, 1.2f);
            tracker.processFrame(frame);
            ASSERT_FALSE(tracker.isTracked(kTable)) << "frame " << k << ": all under the hand";
        }
        for (int k = kHiddenFrames + 1; k <= kHiddenFrames + 3; ++k) {
            cv::Mat frame = colourAt(k, truth);
            coverNearPart(frame, truth, 0.35f);
            tracker.processFrame(frame);
            cv::Point2f found[4];
            EXPECT_EQ(tracker.getCorners(kTable, found), c.foundAfter) << "frame " << k;
            if (c.foundAfter && tracker.isTracked(kTable)) {
                EXPECT_LT(worstCornerError(found, truth), kFollowTolerancePx) << "frame " << k;
            }
        }
    }
}

// A detected table that its face contradicts: a black frame drawn on a dark
// desk (grey 60), paper (white) beyond its printed top side and half its
// bottom side, and inside it cells of black and of dark grey 44 laid out as a
// card's code.
// Detection reads against the margin's median, the dark desk: the grey cells
// read light, clearly enough, and the code is read. The face is read against
// the paper beside the card: those cells are clearly dark there, far more of
// them than a shadow's edge could flip, and the table is refused. Another
// card's code drawn the same way is taken (its face is not asked), which
// shows that the frame is detected and that the face alone decides.
TEST(FollowRules, ADetectedTableThatItsFaceContradictsIsRefused) {
    struct Case {
        int code;
        bool found;
        const char* what;
    };
    const Case cases[] = {
        {kTable, false, "the table's code: its face contradicts it"},
        {gameCard(CardRole::Bumper1).code, true, "a bumper's code: taken as detected"},
    };
    constexpr int kDesk = 60, kRing = 0, kGreyCell = 44, kPaper = 255;
    // A fixed threshold (the player's keys) between black and the grey cells:
    // against the room's light the desk beside the paper would read dark too
    // and join the frame's outline.
    constexpr int kFixedThreshold = 30;
    constexpr int kCellPx = 16, kLeft = 272, kTop = 192;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(kDesk, kDesk, kDesk));
        // Stored bottom row first: grid row 0 (the printed top) lies at the
        // frame's higher rows, and the paper beyond it at higher rows still.
        const auto cellRect = [&](int column, int row, int columns, int rows) {
            return cv::Rect(kLeft + column * kCellPx, kTop + (5 - row - (rows - 1)) * kCellPx,
                            columns * kCellPx, rows * kCellPx);
        };
        frame(cellRect(-3, -3, 12, 3)).setTo(cv::Scalar(kPaper, kPaper, kPaper));
        frame(cellRect(-3, 6, 6, 3)).setTo(cv::Scalar(kPaper, kPaper, kPaper));
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                const bool ring = row == 0 || row == 5 || column == 0 || column == 5;
                const int grey = ring || faceCellDark(c.code, column, row) ? kRing : kGreyCell;
                frame(cellRect(column, row, 1, 1)).setTo(cv::Scalar(grey, grey, grey));
            }
        }
        MarkerTracker tracker;
        testing::setUpAsTheGame(tracker);
        ASSERT_TRUE(tracker.setThreshold(kFixedThreshold));
        tracker.processFrame(frame);
        EXPECT_EQ(tracker.isTracked(c.code), c.found);
    }
}

}  // namespace
}  // namespace quorvex
