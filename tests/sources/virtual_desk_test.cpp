// The virtual desk seen by the real tracker: every card found where the desk
// put it, in the orientation a player lays them, hands hiding the buttons.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cards/game_cards.h"
#include "game_markers.h"
#include "jumping_clock.h"
#include "sources/desk_hand.h"
#include "sources/virtual_desk.h"
#include "temp_folder.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using testing::gameMarkerConfig;
using testing::TempFolder;

constexpr int kTable = kTableMarkerCode;
constexpr int kLeftButton = kLeftButtonCode;
constexpr int kRightButton = kRightButtonCode;

const std::vector<MarkerFileEntry> kGameMarkers = gameCardEntries();

// Angle (degrees) between two unit quaternions.
double angleBetween(const MarkerPose& a, const MarkerPose& b) {
    const double dot = std::fabs(a.q.x * b.q.x + a.q.y * b.q.y + a.q.z * b.q.z + a.q.w * b.q.w);
    return 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / M_PI;
}

// Camera-frame direction of the marker's +y axis (toward its printed top).
cv::Vec3d markerUp(const MarkerPose& p) {
    return {2 * (p.q.x * p.q.y - p.q.z * p.q.w), 1 - 2 * (p.q.x * p.q.x + p.q.z * p.q.z),
            2 * (p.q.y * p.q.z + p.q.x * p.q.w)};
}

class DeskTracking : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string cfg = folder.writeText("marker.cfg", gameMarkerConfig());
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(readMarkerConfig(cfg));
    }
    void show(double seconds) {
        desk.setTime(seconds);
        tracker.processFrame(desk.grabFrame());
    }

    TempFolder folder;
    VirtualDesk desk{kGameMarkers, false};
    MarkerTracker tracker;
};

// Desk times spread over the slow sway and slide periods (7 s to 29 s).
TEST_F(DeskTracking, AllSixCardsFoundWhereTheDeskPutThem) {
    const double times[] = {0.0, 3.3, 7.0, 12.5, 18.1, 24.9, 31.4, 38.2, 45.0, 52.7, 59.9};
    for (double t : times) {
        SCOPED_TRACE("desk time " + std::to_string(t) + " s");
        show(t);
        EXPECT_EQ(6, tracker.trackedCount());
        for (const GameCard& card : kGameCards) {
            const int code = card.code;
            SCOPED_TRACE(card.name);
            MarkerPose truth, found;
            cv::Point2f trueCorners[4], foundCorners[4];
            ASSERT_TRUE(desk.cardPose(code, truth));
            ASSERT_TRUE(desk.cardCorners(code, trueCorners));
            if (!tracker.getPose(code, found) || !tracker.getCorners(code, foundCorners)) {
                ADD_FAILURE() << "not tracked";
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                EXPECT_LT(cv::norm(foundCorners[i] - trueCorners[i]), 0.5) << "corner " << i;
            }
            const double distance =
                std::sqrt(truth.t.x * truth.t.x + truth.t.y * truth.t.y + truth.t.z * truth.t.z);
            EXPECT_NEAR(truth.t.x, found.t.x, 0.02 * distance);
            EXPECT_NEAR(truth.t.y, found.t.y, 0.02 * distance);
            EXPECT_NEAR(truth.t.z, found.t.z, 0.02 * distance);
            EXPECT_LT(angleBetween(truth, found), 3.0);
        }
    }
}

// The player sits at the table's printed bottom edge, on the camera's side:
// the table's +y runs up the picture and away from the camera, the camera
// sees the printed face, and the desk is about half a metre away.
TEST_F(DeskTracking, TableLiesAsAPlayerLaysIt) {
    for (double t : {0.0, 9.0, 21.0}) {
        SCOPED_TRACE("desk time " + std::to_string(t) + " s");
        show(t);
        MarkerPose table;
        ASSERT_TRUE(tracker.getPose(kTable, table));
        const cv::Vec3d up = markerUp(table);
        EXPECT_GT(up[1], 0.5) << "printed top must point up the picture";
        EXPECT_LT(up[2], -0.3) << "printed top must point away from the camera";
        EXPECT_GT(-table.t.z, 0.35);
        EXPECT_LT(-table.t.z, 0.65);
        // The buttons lie in front of the table, left and right.
        MarkerPose left, right;
        ASSERT_TRUE(tracker.getRelativePose(kTable, kLeftButton, left));
        ASSERT_TRUE(tracker.getRelativePose(kTable, kRightButton, right));
        EXPECT_LT(left.t.x, -0.08);
        EXPECT_GT(right.t.x, 0.08);
        EXPECT_LT(left.t.y, -0.1);
        EXPECT_LT(right.t.y, -0.1);
    }
}

// A hand on a button card hides it from the tracker; the bumper cards stay
// found. (The table card is partly under the fingertips then: whether it is
// found depends on the tracker following it, not on this desk.)
TEST_F(DeskTracking, HandsHideTheButtons) {
    struct Case {
        bool left, right;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("left ") + (c.left ? "hidden" : "shown") + ", right " +
                     (c.right ? "hidden" : "shown"));
        desk.setButtonsHidden(c.left, c.right);
        show(4.0);
        EXPECT_EQ(!c.left, tracker.isTracked(kLeftButton));
        EXPECT_EQ(!c.right, tracker.isTracked(kRightButton));
        for (int bumper : kBumperMarkerCodes) {
            EXPECT_TRUE(tracker.isTracked(bumper)) << cardName(bumper);
        }
        if (!c.left && !c.right) {
            EXPECT_EQ(6, tracker.trackedCount());
        }
    }
}

cv::Mat quadMask(cv::Size size, const cv::Point2f corners[4]) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    std::vector<cv::Point> quad(corners, corners + 4);
    cv::fillConvexPoly(mask, quad, cv::Scalar(255));
    return mask;
}

double shareCovered(const cv::Mat& hand, const cv::Mat& square) {
    cv::Mat both;
    cv::bitwise_and(hand, square, both);
    return static_cast<double>(cv::countNonZero(both)) / cv::countNonZero(square);
}

// While a button is held the player's hand lies on that button card, its
// forearm coming in from the player's side, its fingertips over the near
// corner of the table card on the same side; the table card is still on the
// desk (its truth stays), the button card is not seen.
TEST(VirtualDesk, HandPressesTheButtonAndReachesOverTheTableCorner) {
    struct Case {
        const char* name;
        bool left;
        int button;
        int tableCorner;  // model corner: 1 printed bottom-left, 2 bottom-right
    };
    const Case cases[] = {{"left", true, kLeftButton, 1}, {"right", false, kRightButton, 2}};
    VirtualDesk desk(kGameMarkers, false);
    for (const Case& c : cases) {
        for (double t : {0.0, 6.5, 14.0}) {
            SCOPED_TRACE(std::string(c.name) + " hand, desk time " + std::to_string(t));
            desk.setButtonsHidden(false, false);
            desk.setTime(t);
            desk.grabFrame();
            EXPECT_TRUE(desk.handsShown().empty());
            cv::Point2f button[4], table[4];
            ASSERT_TRUE(desk.cardCorners(c.button, button));

            desk.setButtonsHidden(c.left, !c.left);
            desk.setTime(t);
            const cv::Mat& frame = desk.grabFrame();
            ASSERT_EQ(desk.handsShown().size(), 1u);
            const HandPlacement& hand = desk.handsShown()[0];
            EXPECT_EQ(hand.leftHand, c.left) << "the hand of the button's side";
            cv::Point2f unused[4];
            EXPECT_FALSE(desk.cardCorners(c.button, unused));
            MarkerPose pose;
            EXPECT_FALSE(desk.cardPose(c.button, pose));
            ASSERT_TRUE(desk.cardCorners(kTable, table));
            EXPECT_TRUE(desk.cardPose(kTable, pose));

            const cv::Mat mask = handMask(frame.size(), hand);
            EXPECT_EQ(shareCovered(mask, quadMask(frame.size(), button)), 1.0)
                << "the button card's black square lies wholly under the hand";
            const double tableShare = shareCovered(mask, quadMask(frame.size(), table));
            EXPECT_GT(tableShare, 0.01);
            EXPECT_LT(tableShare, 0.25);
            EXPECT_EQ(mask.at<uchar>(cv::Point(table[c.tableCorner])), 255)
                << "fingers over the table card's near corner";
            EXPECT_EQ(mask.at<uchar>(cv::Point(table[3 - c.tableCorner])), 0)
                << "the far corner on the other side is free";
            // The forearm leaves the picture on the player's side: the hand
            // touches the picture's border only in its lower half (stored
            // rows first, so rows below the middle).
            int onBorder = 0;
            for (int r = 0; r < mask.rows; ++r) {
                for (int col = 0; col < mask.cols; ++col) {
                    const bool border =
                        r == 0 || col == 0 || r == mask.rows - 1 || col == mask.cols - 1;
                    if (border && mask.at<uchar>(r, col) != 0) {
                        ++onBorder;
                        ASSERT_LT(r, mask.rows / 2) << "column " << col;
                    }
                }
            }
            EXPECT_GT(onBorder, 20);
            // Skin, not the card's ink or paper, where the palm lies on it.
            const cv::Point2f middle = 0.25f * (button[0] + button[1] + button[2] + button[3]);
            const cv::Vec3b skin = frame.at<cv::Vec3b>(cv::Point(middle));
            EXPECT_GT(skin[2], skin[0] + 40);
        }
    }
}

// Bumper cards slide a few millimetres per second across the table; the
// view drifts by at most a few pixels from one frame to the next.
TEST_F(DeskTracking, SlowSlideAndGentleDrift) {
    // Bumper positions on the table, sampled once a second for 12 s.
    const int* bumpers = kBumperMarkerCodes;
    std::vector<MarkerPose> track[3];
    for (int second = 0; second <= 12; ++second) {
        show(second);
        for (int i = 0; i < 3; ++i) {
            MarkerPose p;
            ASSERT_TRUE(tracker.getRelativePose(kTable, bumpers[i], p)) << "t " << second;
            track[i].push_back(p);
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cardName(bumpers[i]));
        double farthest = 0.0;
        for (size_t k = 1; k < track[i].size(); ++k) {
            const MarkerPose& a = track[i][k - 1];
            const MarkerPose& b = track[i][k];
            EXPECT_LT(std::hypot(b.t.x - a.t.x, b.t.y - a.t.y), 0.006)
                << "more than a few mm in the second before t " << k;
            farthest = std::max<double>(
                farthest, std::hypot(b.t.x - track[i][0].t.x, b.t.y - track[i][0].t.y));
        }
        EXPECT_GT(farthest, 0.004) << "bumper cards must slide";
    }
    cv::Point2f previous[4], now[4];
    desk.setTime(0.0);
    desk.grabFrame();
    ASSERT_TRUE(desk.cardCorners(kTable, previous));
    const cv::Point2f start = previous[0];
    for (int frame = 1; frame <= 300; ++frame) {
        desk.grabFrame();
        ASSERT_TRUE(desk.cardCorners(kTable, now));
        ASSERT_LT(cv::norm(now[0] - previous[0]), 2.0) << "frame " << frame;
        previous[0] = now[0];
    }
    EXPECT_GT(cv::norm(now[0] - start), 5.0) << "the view must drift";
}

// The desk filmed by cameras of other focal lengths: the cards land where
// the desk says, and with the same focal length the tracker finds the
// desk's true poses.
TEST(VirtualDesk, FilmsThroughTheGivenFocalLength) {
    TempFolder folder;
    const std::string cfg = folder.writeText("marker.cfg", gameMarkerConfig());
    for (float focal : {450.0f, 520.0f, 600.0f}) {
        SCOPED_TRACE(::testing::Message() << focal << " px");
        VirtualDesk desk(kGameMarkers, false, focal);
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(readMarkerConfig(cfg));
        tracker.setFocalLength(focal);
        desk.setTime(4.0);
        tracker.processFrame(desk.grabFrame());
        MarkerPose truth, found;
        ASSERT_TRUE(desk.cardPose(kTable, truth));
        ASSERT_TRUE(tracker.getPose(kTable, found));
        // The table card's centre is seen at u = -f X / Z from the picture's centre.
        cv::Point2f corners[4];
        ASSERT_TRUE(desk.cardCorners(kTable, corners));
        const cv::Point2f centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
        EXPECT_NEAR(centre.x - 320.0f, -focal * truth.t.x / truth.t.z, 1.0f);
        const double distance =
            std::sqrt(truth.t.x * truth.t.x + truth.t.y * truth.t.y + truth.t.z * truth.t.z);
        EXPECT_NEAR(found.t.x, truth.t.x, 0.005 * distance);
        EXPECT_NEAR(found.t.y, truth.t.y, 0.005 * distance);
        EXPECT_NEAR(found.t.z, truth.t.z, 0.005 * distance);
        EXPECT_GE(tracker.trackedCount(), 5) << "the cards stay in view";
    }
}

TEST(VirtualDesk, FramesAre640By480InOneBuffer) {
    VirtualDesk desk(kGameMarkers, false);
    EXPECT_EQ(640, desk.frameWidth());
    EXPECT_EQ(480, desk.frameHeight());
    EXPECT_EQ(3, desk.frameChannels());
    EXPECT_EQ(1, desk.frameBytesPerChannel());
    EXPECT_TRUE(desk.isLive());
    const unsigned char* frameBytes = desk.currentFrame().data;
    EXPECT_EQ(frameBytes, desk.grabFrame().data) << "the frame must be rendered in place";
    desk.grabFrame();
    EXPECT_EQ(frameBytes, desk.currentFrame().data) << "the frame must be rendered in place";
}

// Paced at 30 frames a second, or at the camera rate it is given; the desk
// time of frame k is k / rate, so a slower camera sees the desk move at the
// same real speed.
TEST(VirtualDesk, PacedAtItsFrameRate) {
    const struct {
        std::optional<double> given;
        double rate;
    } cases[] = {{std::nullopt, 30.0}, {15.0, 15.0}, {60.0, 60.0}, {1.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " frames a second");
        auto desk = c.given ? std::make_unique<VirtualDesk>(kGameMarkers, true,
                                                            CameraModel::kDesignedFocalPx, *c.given)
                            : std::make_unique<VirtualDesk>(kGameMarkers, true);
        EXPECT_DOUBLE_EQ(desk->framesPerSecond(), c.rate);
        testing::JumpingClock clock;
        desk->setPacingClock(clock.pacingClock());
        desk->grabFrame();
        const double start = clock.now();
        for (int i = 0; i < 6; ++i) {
            desk->grabFrame();
        }
        EXPECT_NEAR(clock.now() - start, 6.0 / c.rate, 1e-9);
        EXPECT_NEAR(desk->nextFrameTime(), 8.0 / c.rate, 1e-9)
            << "the frame grabbed on opening, then seven";
        desk->setTime(2.0);
        EXPECT_NEAR(desk->nextFrameTime(), 2.0, 1e-9);
    }
}

// The cards come from a marker file: only configured game codes are laid out.
TEST(VirtualDesk, CardsFromTheMarkerFile) {
    TempFolder folder;
    // The table card, the first bumper card, and a code that is no game card.
    const std::string cfg = folder.writeText(
        "marker.cfg",
        testing::gameMarkerConfig({CardRole::Table, CardRole::Bumper1}) + "1234#0.05\n");
    VirtualDesk desk(cfg, false);
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(readMarkerConfig(folder.writeText("all.cfg", gameMarkerConfig())));
    tracker.processFrame(desk.currentFrame());
    EXPECT_EQ(2, tracker.trackedCount());
    EXPECT_TRUE(tracker.isTracked(kTable));
    EXPECT_TRUE(tracker.isTracked(gameCard(CardRole::Bumper1).code));

    try {
        VirtualDesk missing(folder.file("missing.cfg"), false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("readMarkerConfig: Could not open file! (" + folder.file("missing.cfg") +
                      ": No such file or directory)",
                  std::string(e.what()));
    }
}

// The sizes of the marker file reach the cards: the desk of a file is the
// desk of its (code, size) pairs, and another size draws another card.
TEST(VirtualDesk, CardSizesFromTheMarkerFile) {
    TempFolder folder;
    const std::string cfg = folder.writeText("marker.cfg", "66#0.06\nb3ce#0.07\n");
    const struct {
        std::vector<MarkerFileEntry> markers;
        bool same;
    } cases[] = {{{{kTable, 0.06f}, {kLeftButton, 0.07f}}, true},
                 {{{kLeftButton, 0.07f}, {kTable, 0.06f}}, true},
                 {{{kTable, 0.08f}, {kLeftButton, 0.07f}}, false},
                 {{{kTable, 0.06f}, {kLeftButton, 0.05f}}, false}};
    VirtualDesk fromFile(cfg, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.markers[0].size << " and " << c.markers[1].size);
        VirtualDesk given(c.markers, false);
        EXPECT_EQ(cv::norm(fromFile.currentFrame(), given.currentFrame(), cv::NORM_INF) == 0.0,
                  c.same);
    }
}

}  // namespace
}  // namespace quorvex
