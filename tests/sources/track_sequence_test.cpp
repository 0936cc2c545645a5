// quorvex-track over pictures that follow one another, as the game tracks a
// camera: the table card under a hand is followed from the frame before and
// marked "followed"; with --each every picture is tracked alone and nothing
// is followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>

#include "cards/game_cards.h"
#include "game_markers.h"
#include "sources/desk_hand.h"
#include "sources/virtual_desk.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace quorvex {
namespace {

using Json = nlohmann::json;
constexpr int kTable = kTableMarkerCode;

// The desk at five moments a frame apart: the first picture clear, the
// others with a hand over the near half of the table card.
class TrackSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.writeText("marker.cfg", testing::gameMarkerConfig());
        std::filesystem::create_directories(folder.file("frames"));
        VirtualDesk desk(folder.file("marker.cfg"), false);
        for (int k = 0; k < kFrames; ++k) {
            desk.setTime(k / VirtualDesk::kFramesPerSecond);
            cv::Mat stored = desk.grabFrame().clone();
            cv::Point2f table[4];
            ASSERT_TRUE(desk.cardCorners(kTable, table));
            if (k > 0) {
                // Fingertips at the card's middle, the arm from the player's side.
                HandPlacement hand;
                hand.fingertip = 0.25f * (table[0] + table[1] + table[2] + table[3]);
                hand.widthPx = 0.9f * static_cast<float>(cv::norm(table[2] - table[1]));
                drawHand(stored, hand);
            }
            cv::Mat upright;
            cv::flip(stored, upright, 0);  // picture files are top row first
            folder.writeImage("frames/" + std::to_string(k) + ".png", upright);
        }
    }

    // Per frame: whether the table was reported, and whether as followed.
    void track(const std::string& options, bool found[], bool followed[]) {
        const testing::ToolRun run =
            testing::runTool(QUORVEX_TRACK_EXE, options + " frames", folder.path(), folder.path());
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(static_cast<int>(run.lines.size()), kFrames);
        for (int k = 0; k < kFrames; ++k) {
            found[k] = followed[k] = false;
            const Json frame = Json::parse(run.lines[k]);
            for (const Json& m : frame["markers"]) {
                if (m["code"] == kTable) {
                    found[k] = true;
                    followed[k] = m.value("followed", false);
                }
            }
        }
    }

    static constexpr int kFrames = 5;
    testing::TempFolder folder;
};

TEST_F(TrackSequence, InOrderTheTableUnderTheHandIsFollowed) {
    bool found[kFrames], followed[kFrames];
    track("--config marker.cfg", found, followed);
    EXPECT_TRUE(found[0]);
    EXPECT_FALSE(followed[0]) << "the clear picture is detected";
    for (int k = 1; k < kFrames; ++k) {
        EXPECT_TRUE(found[k] && followed[k]) << "picture " << k << " under the hand";
    }
}

TEST_F(TrackSequence, EachAloneFollowsNothing) {
    bool found[kFrames], followed[kFrames];
    track("--config marker.cfg --each", found, followed);
    EXPECT_TRUE(found[0]);
    for (int k = 1; k < kFrames; ++k) {
        EXPECT_FALSE(followed[k]) << "picture " << k;
        EXPECT_FALSE(found[k]) << "picture " << k << ": the hand breaks the outline";
    }
}

}  // namespace
}  // namespace quorvex
