// Quarter turns of codes, and the keys a tracker registers for the game's cards.
#include <gtest/gtest.h>

#include <set>

#include "cards/marker_list.h"
#include "tracking_fixtures.h"

namespace quorvex {
namespace {

// Where one quarter turn sends each single bit (inner cell (r, c) -> (c, 3 - r)).
TEST(RotateCode, SingleBitsMoveToTheirTurnedCells) {
    // Indexed by the bit before the turn. The top-left cell is bit 15 and cell (r, c) is bit 15 -
    // (4r + c): bit 1 is cell (3, 2), which goes to (2, 0) and so to bit 7.
    const int target[16] = {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12};
    for (int bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(MarkerTracker::rotateCode(1 << bit, 1), 1 << target[bit]) << "bit " << bit;
    }
}

TEST(RotateCode, TurnCounts) {
    struct Case {
        int code, n, expected;
        const char* what;
    };
    // 0x0066 has bits 1, 2, 5 and 6 set; one turn sends them to 7, 11, 6 and 10, which is 0x0CC0.
    const Case cases[] = {
        {0x0066, 1, 0x0CC0, "one turn of the table code"},
        {0x0066, 0, 0x0066, "no turn"},
        {0x0066, 4, 0x0066, "four turns are none"},
        {0x0066, 5, 0x0CC0, "five turns are one"},
        {0x0066, -1, 0x0066, "negative counts turn nothing"},
        {0x0066, -5, 0x0066, "negative counts turn nothing"},
        {0x0066, 2, 0x6600, "half turn"},
        {0x8000, 2, 0x0001, "top-left to bottom-right"},
        {0x1F000, 1, MarkerTracker::rotateCode(0xF000, 1), "bits above 15 are dropped by a turn"},
        {0x1F000, 0, 0x1F000, "no turn keeps every bit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkerTracker::rotateCode(c.code, c.n), c.expected)
            << c.what << ": code " << c.code << " n " << c.n;
    }
}

TEST(RotateCode, FourSingleTurnsOfEveryGameCodeReturnIt) {
    for (const GameCard& card : kGameCards) {
        const int code = card.code;
        int turned = code;
        for (int i = 0; i < 4; ++i) {
            turned = MarkerTracker::rotateCode(turned, 1);
        }
        // Holds only for codes within 16 bits, since a turn drops the bits above.
        EXPECT_EQ(turned, code);
        EXPECT_EQ(MarkerTracker::rotateCode(code, 3),
                  MarkerTracker::rotateCode(MarkerTracker::rotateCode(code, 2), 1));
    }
}

TEST(MarkerConfig, GameCodesGiveTwentyFourKeysThatTurnBack) {
    MarkerTracker tracker;
    tracker.setMarkerConfig(gameCardEntries());
    const auto& config = tracker.getMarkerConfig();
    // Four keys per code, one for each turn. A code equal to one of its own turns, or two codes
    // that are turns of each other, would share keys and lower the count.
    EXPECT_EQ(config.size(), 24u);
    std::set<int> configured;
    for (const auto& [key, entry] : config) {
        configured.insert(entry.code);
        // The key is the configured code seen shifted by s = (4 - rotation) places.
        EXPECT_EQ(MarkerTracker::rotateCode(entry.code, (4 - entry.rotation) % 4), key)
            << "key " << key;
        // Fatal, because the next check dereferences the result.
        ASSERT_NE(findGameCard(entry.code), nullptr) << "key " << key;
        EXPECT_FLOAT_EQ(entry.size, findGameCard(entry.code)->sizeM) << "key " << key;
    }
    EXPECT_EQ(configured.size(), std::size(kGameCards));
    // 102 is 0x66, the table code as configured; 0x0CC0 is that code after one turn, so its
    // rotation is 4 - 1 = 3.
    EXPECT_EQ(config.at(102).rotation, 0);
    EXPECT_EQ(config.at(0x0CC0).rotation, 3);
}

}  // namespace
}  // namespace quorvex
