// The desk state of a pass, read from a tracker that tracked frames of the
// virtual desk: the table's pose, the bumper cards' places on it, the covered
// buttons, the strip's lights, the tracked count and the threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/desk_state.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "game_markers.h"
#include "sources/desk_hand.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using Role = CardRole;
constexpr CardLight kUnseen = CardLight::Unseen;
constexpr CardLight kSeen = CardLight::Seen;
constexpr CardLight kPressed = CardLight::Pressed;

// The desk after the tracker followed a few frames of the virtual desk laid
// out with `config`'s cards, then a few with the given hands over the buttons
// (the table card under a hand is followed from the frames before).
DeskState deskAfterFrames(MarkerTracker& tracker, const std::string& config, bool leftHand,
                          bool rightHand) {
    const std::vector<MarkerFileEntry> cards = parseMarkerConfig(config, "marker.cfg");
    tracker.setFollowedCode(kTableMarkerCode);  // as the game does
    tracker.setMarkerConfig(cards);
    VirtualDesk desk(cards, false);
    for (int frame = 0; frame < 6; ++frame) {
        desk.setButtonsHidden(frame >= 3 && leftHand, frame >= 3 && rightHand);
        tracker.processFrame(desk.grabFrame());
    }
    return readDesk(tracker);
}

// An arm over the whole table card: the tracker holds it with the other
// cards, the game plays on it as on a seen one, and the strip shows it held.
TEST(DeskState, TheTableHeldUnderAnArm) {
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    VirtualDesk desk(gameCardEntries(), false);
    int held = 0;
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        desk.setTime(frame / VirtualDesk::kFramesPerSecond);
        cv::Mat picture = desk.grabFrame().clone();
        cv::Point2f table[4];
        ASSERT_TRUE(desk.cardCorners(kTableMarkerCode, table));
        const bool covered = frame >= 4;
        if (covered) {
            drawHand(picture, armOverCard(table, 1.0f));
        }
        tracker.processFrame(picture);
        const DeskState state = readDesk(tracker);
        ASSERT_TRUE(state.tableTracked);
        const CardLight light = state.lights.light[0];
        if (!covered) {
            EXPECT_EQ(light, kSeen);
        }
        held += light == CardLight::Held ? 1 : 0;
        EXPECT_NE(state.lights.light[1], CardLight::Held) << "only the table card is held";
    }
    EXPECT_GE(held, 4);
}

TEST(DeskState, FromTheVirtualDesk) {
    const struct {
        const char* what;
        std::string config;
        bool leftHand, rightHand;
        bool leftCovered, rightCovered;
        int trackedCount;
        CardLight lights[kGameCardCount];  // table, bumpers 1..3, left, right
    } cases[] = {
        {"every card in view",
         testing::gameMarkerConfig(),
         false,
         false,
         false,
         false,
         6,
         {kSeen, kSeen, kSeen, kSeen, kSeen, kSeen}},
        {"a hand on the left button",
         testing::gameMarkerConfig(),
         true,
         false,
         true,
         false,
         5,
         {kSeen, kSeen, kSeen, kSeen, kPressed, kSeen}},
        {"both hands",
         testing::gameMarkerConfig(),
         true,
         true,
         true,
         true,
         4,
         {kSeen, kSeen, kSeen, kSeen, kPressed, kPressed}},
        // Not listed: not drawn, never seen, and never covered.
        {"no right button in the list",
         testing::gameMarkerConfig(
             {Role::Table, Role::Bumper1, Role::Bumper2, Role::Bumper3, Role::LeftButton}),
         false,
         false,
         false,
         false,
         5,
         {kSeen, kSeen, kSeen, kSeen, kSeen, kUnseen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        const DeskState desk = deskAfterFrames(tracker, c.config, c.leftHand, c.rightHand);
        ASSERT_TRUE(desk.tableTracked);
        MarkerPose table;
        ASSERT_TRUE(tracker.getPose(kTableMarkerCode, table));
        EXPECT_EQ(desk.tablePose.t.x, table.t.x);
        EXPECT_EQ(desk.tablePose.t.y, table.t.y);
        EXPECT_EQ(desk.tablePose.t.z, table.t.z);
        const float distance =
            std::sqrt(table.t.x * table.t.x + table.t.y * table.t.y + table.t.z * table.t.z);
        EXPECT_GT(distance, 0.2f) << "the camera films the desk from about half a metre";
        EXPECT_LT(distance, 1.5f);
        for (int i = 0; i < kBumperCardCount; ++i) {
            SCOPED_TRACE(kBumperMarkerCodes[i]);
            const BumperCardPlace& place = desk.bumperCards[i];
            ASSERT_TRUE(place.seen);
            // On the table card's plane, within the table's 20 cm square.
            EXPECT_LT(std::abs(place.x), 0.15f);
            EXPECT_LT(std::abs(place.y), 0.15f);
            EXPECT_LT(std::abs(place.z), 0.01f);
            MarkerPose card;
            ASSERT_TRUE(tracker.getRelativePose(kTableMarkerCode, kBumperMarkerCodes[i], card));
            EXPECT_EQ(place.x, card.t.x);
            EXPECT_EQ(place.y, card.t.y);
        }
        EXPECT_EQ(desk.leftButtonCovered, c.leftCovered);
        EXPECT_EQ(desk.rightButtonCovered, c.rightCovered);
        EXPECT_EQ(desk.trackedCount, c.trackedCount);
        for (int i = 0; i < kGameCardCount; ++i) {
            EXPECT_EQ(desk.lights.light[i], c.lights[i]) << kGameCards[i].name;
        }
    }
}

TEST(DeskState, CarriesTheThresholdShown) {
    MarkerTracker tracker;
    EXPECT_TRUE(readDesk(tracker).threshold.automatic);
    ASSERT_TRUE(tracker.setThreshold(90));
    EXPECT_FALSE(readDesk(tracker).threshold.automatic);
    EXPECT_EQ(readDesk(tracker).threshold.level, 90);
    tracker.setAutomaticThreshold();
    EXPECT_TRUE(readDesk(tracker).threshold.automatic);
}

}  // namespace
}  // namespace quorvex
