// The calibration's views of the cards a tracker found: a detected card
// carries the points along its sides, a card followed under a hand its
// corners alone.
#include <gtest/gtest.h>

#include "calibration/tracked_views.h"
#include "sources/desk_hand.h"
#include "sources/virtual_desk.h"
#include "tracking/card_edges.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

// A hand comes over the table card and leaves again. Where the tracker
// follows the card by its face, its view has no side points, even in the
// frames where the side points could be read around its corners: the hand
// may lie over an edge, and a side point on the hand's outline would bend
// the lens. Every detected card has its sides' points.
TEST(TrackedViews, ACardFollowedUnderAHandKeepsItsCornersAlone) {
    VirtualDesk desk(gameCardEntries(), false);
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker);
    // Share of the table card under the hand, frame by frame.
    const float shares[] = {0.0f, 0.0f, 0.0f,  0.1f,  0.2f,  0.3f,  0.4f, 0.45f, 0.5f,
                            0.5f, 0.5f, 0.45f, 0.35f, 0.25f, 0.15f, 0.1f, 0.0f,  0.0f};
    int followed = 0, readableWhileFollowed = 0, detected = 0;
    for (int k = 0; k < static_cast<int>(std::size(shares)); ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", hand over " << shares[k]);
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f table[4];
        ASSERT_TRUE(desk.cardCorners(kTableMarkerCode, table));
        if (shares[k] > 0.0f) {
            testing::coverNearPart(frame, table, shares[k]);
        }
        tracker.processFrame(frame);
        const calibrate::PictureCards views = calibrate::trackedCardViews(tracker);
        const std::vector<TrackedMarker>& markers = tracker.trackedMarkers();
        ASSERT_EQ(views.size(), markers.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "card " << markers[i].code);
            if (markers[i].followed) {
                ++followed;
                CardEdges edges;
                readableWhileFollowed +=
                    measureCardEdges(tracker.greyFrame(), markers[i].corners, edges) ? 1 : 0;
                EXPECT_TRUE(views[i].sidePoints.empty());
            } else {
                ++detected;
                EXPECT_EQ(views[i].sidePoints.size(), 4u * kEdgePointsPerSide);
            }
        }
    }
    EXPECT_GT(followed, 0);
    EXPECT_GT(detected, 0);
    // A frame in which the rule, not the edges, leaves the points out.
    EXPECT_GT(readableWhileFollowed, 0);
}

// An arm comes over the whole table card and stays: the tracker holds the
// card where the other cards say the desk has taken it. Those corners are
// the desk's, not the card's: a held card gives the calibration no view.
TEST(TrackedViews, ACardHeldWithTheDeskGivesNoView) {
    VirtualDesk desk(gameCardEntries(), false);
    MarkerTracker tracker;
    testing::setUpAsTheGame(tracker);
    int held = 0;
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k);
        desk.setTime(k / VirtualDesk::kFramesPerSecond);
        cv::Mat frame = desk.grabFrame().clone();
        cv::Point2f table[4];
        ASSERT_TRUE(desk.cardCorners(kTableMarkerCode, table));
        if (k >= 4) {
            HandPlacement arm = armOverCard(table, 1.0f);
            arm.textureSeed = static_cast<unsigned>(k + 1);
            drawHand(frame, arm);
        }
        tracker.processFrame(frame);
        const calibrate::PictureCards views = calibrate::trackedCardViews(tracker);
        size_t notHeld = 0;
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            notHeld += m.held ? 0 : 1;
            held += m.held ? 1 : 0;
        }
        EXPECT_EQ(views.size(), notHeld);
    }
    EXPECT_GT(held, 0);
}

}  // namespace
}  // namespace quorvex
