// Quarter turns of codes and the marker file.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "tracking_fixtures.h"

namespace quorvex {
namespace {

using testing::gameConfigText;
using testing::kGameCodes;
using testing::writeTempFile;

// Where one quarter turn sends each single bit (inner cell (r, c) -> (c, 3 - r)).
TEST(RotateCode, SingleBitsMoveToTheirTurnedCells) {
    // Entry b is where bit b lands. Bit 15 is the top-left cell (0, 0); it goes to the top-right
    // (0, 3), which is bit 12. Bit 0, the bottom-right, goes to the bottom-left, bit 3.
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
    // A half turn sends bit b to 15 - b, so bits 1, 2, 5 and 6 of 0x0066 become 14, 13, 10 and 9:
    // 0x6600. A count of -1 is no turn, not three turns forward. Bit 16 of 0x1F000 has no cell in
    // the 4 x 4 grid, so it survives only when nothing is turned.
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
    for (int code : kGameCodes) {
        int turned = code;
        for (int i = 0; i < 4; ++i) {
            turned = MarkerTracker::rotateCode(turned, 1);
        }
        EXPECT_EQ(turned, code);
        EXPECT_EQ(MarkerTracker::rotateCode(code, 3),
                  MarkerTracker::rotateCode(MarkerTracker::rotateCode(code, 2), 1));
    }
}

TEST(MarkerConfig, GameCodesGiveTwentyFourKeysThatTurnBack) {
    MarkerTracker tracker;
    tracker.readMarkerConfig(writeTempFile("game.cfg", gameConfigText()));
    const auto& config = tracker.getMarkerConfig();
    EXPECT_EQ(config.size(), 24u);
    std::set<int> configured;
    for (const auto& [key, entry] : config) {
        configured.insert(entry.code);
        // The key is the configured code seen shifted by s = (4 - rotation) places.
        EXPECT_EQ(MarkerTracker::rotateCode(entry.code, (4 - entry.rotation) % 4), key)
            << "key " << key;
        // 102 is 0x66, the table code, the one game code with size 0.08; each of its four keys
        // must carry that size.
        EXPECT_FLOAT_EQ(entry.size, entry.code == 102 ? 0.08f : 0.05f) << "key " << key;
    }
    // Compares the codes themselves, not just their number: a code misread from the text could
    // still give four keys and pass the count above.
    EXPECT_EQ(configured, std::set<int>(std::begin(kGameCodes), std::end(kGameCodes)));
    EXPECT_EQ(config.at(102).rotation, 0);
    EXPECT_EQ(config.at(0x0CC0).rotation, 3);
}

// Files that are read without error: the keys they must register.
TEST(MarkerConfig, AcceptedFiles) {
    // The fields must agree with each other: `code` turned (4 - rotation) % 4 times is `key`.
    struct Key {
        int key, code;
        float size;
        int rotation;
    };
    struct Case {
        const char* what;
        const char* text;
        size_t keys;
        Key check;
    };
    // Codes are read as hexadecimal: 102 is 0x102, not the table's decimal 102, and 9DD0 is 40400.
    // A line writes its keys at turns 0 to 3 with rotations 0, 3, 2 and 1, and a later write
    // replaces an earlier one. So 0660, the same at each turn, keeps one key with rotation 1, and
    // 0cc0 takes over key 0x0066 at its third turn, again with rotation 1.
    const Case cases[] = {
        {"hexadecimal code", "102#0.05\n", 4, {0x102, 0x102, 0.05f, 0}},
        {"upper-case digits and spaces", "  9DD0 #  0.05\n", 4, {40400, 40400, 0.05f, 0}},
        {"no final line feed", "66#0.08", 4, {102, 102, 0.08f, 0}},
        {"comment after the size", "66#0.08; the table marker\n", 4, {102, 102, 0.08f, 0}},
        {"size runs to the end without ';'", "66#0.08\n", 4, {102, 102, 0.08f, 0}},
        {"carriage return stays in the line",
         "66#0.08\r\n9dd0#0.05\r\n",
         8,
         {40400, 40400, 0.05f, 0}},
        {"negative size", "66#-0.08\n", 4, {102, 102, -0.08f, 0}},
        // Half-turn symmetric: its own key is written at turns 0 and 2 (last
        // wins: rotation 2), its quarter-turned key at 1 and 3 (rotation 1).
        {"half-turn symmetric, own key", "8001#0.05\n", 2, {0x8001, 0x8001, 0.05f, 2}},
        {"half-turn symmetric, turned key", "8001#0.05\n", 2, {0x1008, 0x8001, 0.05f, 1}},
        {"equal to all its turns", "0660#0.05\n", 1, {0x0660, 0x0660, 0.05f, 1}},
        {"a code listed twice: the later line wins",
         "66#0.08\n66#0.1\n",
         4,
         {0x0CC0, 102, 0.1f, 3}},
        {"a turn of an earlier code: the later line wins",
         "66#0.08\n0cc0#0.1\n",
         4,
         {102, 0x0CC0, 0.1f, 1}},
        // One stream carries all fields: text after the code joins the size.
        {"text left after the code", "66 7#0.05\n", 4, {102, 102, 70.05f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        ASSERT_NO_THROW(tracker.readMarkerConfig(writeTempFile("accepted.cfg", c.text)));
        const auto& config = tracker.getMarkerConfig();
        EXPECT_EQ(config.size(), c.keys);
        auto it = config.find(c.check.key);
        // Fatal, since the iterator is dereferenced below; it also ends the test, so the cases
        // after a missing key are not run.
        ASSERT_NE(it, config.end());
        EXPECT_EQ(it->second.code, c.check.code);
        EXPECT_FLOAT_EQ(it->second.size, c.check.size);
        EXPECT_EQ(it->second.rotation, c.check.rotation);
    }
}

// Files that fail: the message, and how many keys earlier lines left behind.
TEST(MarkerConfig, RejectedFiles) {
    const std::string code = "readMarkerConfig: Could not read marker code!";
    const std::string size = "readMarkerConfig: Could not read marker size!";
    struct Case {
        const char* what;
        const char* text;
        // Refers to one of the two strings above, so these must be declared before the table and
        // outlive it.
        const std::string& message;
        size_t keysLeft;
    };
    // Keys are registered line by line and stay when a later line fails: after a good 66#0.08 four
    // keys remain, and the lines after the failing one add none. A value of zero gives the same
    // message as text that is no number.
    const Case cases[] = {
        {"blank line after good lines", "66#0.08\n\n9dd0#0.05\n", code, 4},
        {"second line feed at the end", "66#0.08\n9dd0#0.05\n\n", code, 8},
        {"code written as 0", "0#0.05\n", code, 0},
        {"code that is no number", "xyz#0.05\n", code, 0},
        {"size written as 0", "66#0\n", size, 0},
        {"size that is no number", "66#abc\n", size, 0},
        {"empty size before the comment", "66#;0.05\n", size, 0},
        {"line without '#'", "66#0.08\n9dd0 0.05\n", size, 4},
        {"later line fails, earlier entries stay", "66#0.08\n9dd0#0\n", size, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerTracker tracker;
        try {
            tracker.readMarkerConfig(writeTempFile("rejected.cfg", c.text));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(tracker.getMarkerConfig().size(), c.keysLeft);
    }
}

TEST(MarkerConfig, MissingFile) {
    MarkerTracker tracker;
    try {
        // The directory is missing too, so a file left in the temporary directory by another test
        // cannot be opened by mistake.
        tracker.readMarkerConfig(::testing::TempDir() + "/no-such-dir/marker.cfg");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // Both sides are char pointers here, so EXPECT_EQ would compare addresses instead of text.
        EXPECT_STREQ(e.what(), "readMarkerConfig: Could not open file!");
    }
}

}  // namespace
}  // namespace quorvex
