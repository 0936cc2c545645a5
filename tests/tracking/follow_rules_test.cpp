// Each rule of following the table card, shown on a small rendered fixture
// in which that rule decides: the memory of the last frames, the jump limit,
// the start from matched points, the edge search along a motion-blurred
// ramp, and the spread of the evidence over the card.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "sources/virtual_desk.h"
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
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(gameCardEntries());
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

}  // namespace
}  // namespace quorvex
