// The marker file: what it accepts (and the keys a tracker registers for
// it), what it refuses and why, and the game's own lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <stdexcept>
#include <string>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "game_markers.h"
#include "temp_folder.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

using testing::gameMarkerConfig;
using testing::writeTempFile;

// Files that are read without error: the keys they must register.
TEST(MarkerConfig, AcceptedFiles) {
    // One registered key: the number a turned card reads as, beside the code listed in the file,
    // so the two differ for turned keys. Code 8001 read as four rows of four bits has its corners
    // at top left and bottom right; a quarter turn moves them to the other two corners and gives
    // key 1008.
    struct Key {
        int key, code;
        float size;
        int rotation;
    };
    // The key count covers the whole file, while check picks a single key out of it, so a case
    // with several keys looks closely at one of them.
    struct Case {
        const char* what;
        const char* text;
        size_t keys;
        Key check;
    };
    const Case cases[] = {
        {"hexadecimal code", "102#0.05\n", 4, {0x102, 0x102, 0.05f, 0}},
        {"upper-case digits and spaces", "  9DD0 #  0.05\n", 4, {40400, 40400, 0.05f, 0}},
        {"no final line feed", "66#0.08", 4, {102, 102, 0.08f, 0}},
        {"comment after the size", "66#0.08; the table marker\n", 4, {102, 102, 0.08f, 0}},
        {"junk inside the comment", "66#0.08;0.08f # x\n", 4, {102, 102, 0.08f, 0}},
        {"size runs to the end without ';'", "66#0.08\n", 4, {102, 102, 0.08f, 0}},
        {"blanks after the size", "66#0.08 \t\n", 4, {102, 102, 0.08f, 0}},
        {"carriage return before the line feed",
         "66#0.08\r\n9dd0#0.05\r\n",
         8,
         {40400, 40400, 0.05f, 0}},
        {"0x before the code", "0x66#0.08\n", 4, {102, 102, 0.08f, 0}},
        {"size with an exponent", "66#8e-2\n", 4, {102, 102, 0.08f, 0}},
        {"smallest size", "66#0.005\n", 4, {102, 102, 0.005f, 0}},
        {"largest size and code", "ffff#1\n", 1, {0xffff, 0xffff, 1.0f, 1}},
        // Half-turn symmetric: its own key is written at turns 0 and 2 (last
        // wins: rotation 2), its quarter-turned key at 1 and 3 (rotation 1).
        {"half-turn symmetric, own key", "8001#0.05\n", 2, {0x8001, 0x8001, 0.05f, 2}},
        {"half-turn symmetric, turned key", "8001#0.05\n", 2, {0x1008, 0x8001, 0.05f, 1}},
        {"equal to all its turns", "0660#0.05\n", 1, {0x0660, 0x0660, 0.05f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tracker for each case, so that the key count below is that of this file alone.
        MarkerTracker tracker;
        ASSERT_NO_THROW(
            tracker.setMarkerConfig(readMarkerConfig(writeTempFile("accepted.cfg", c.text))));
        const auto& config = tracker.getMarkerConfig();
        // Keys are counted, not cards: a symmetric code writes the same key more than once and so
        // counts for fewer than four.
        EXPECT_EQ(config.size(), c.keys);
        auto it = config.find(c.check.key);
        // Must stop the test on failure, since the lines below read through the iterator.
        ASSERT_NE(it, config.end());
        EXPECT_EQ(it->second.code, c.check.code);
        EXPECT_FLOAT_EQ(it->second.size, c.check.size);
        // Tells the turns of one card apart; for symmetric codes it also pins the order in which
        // the turns are written, because the last one wins.
        EXPECT_EQ(it->second.rotation, c.check.rotation);
    }
}

// Files that fail: the designed words, then the file, the line and the reason.
// The tracker keeps the configuration it had.
TEST(MarkerConfig, RejectedFiles) {
    // These three openings stop after "line ", so each case adds the line number, the reason and
    // the closing bracket. The empty file has no line to name, and its message is written out
    // whole.
    const std::string code = "readMarkerConfig: Could not read marker code! (bad.cfg line ";
    const std::string size = "readMarkerConfig: Could not read marker size! (bad.cfg line ";
    const std::string twice = "readMarkerConfig: Marker code listed twice! (bad.cfg line ";
    struct Case {
        const char* what;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {"blank line after good lines", "66#0.08\n\n9dd0#0.05\n", code + "2: the line is blank)"},
        {"second line feed at the end", "66#0.08\n9dd0#0.05\n\n", code + "3: the line is blank)"},
        {"a line of blanks", "66#0.08\n \t\n", code + "2: the line is blank)"},
        {"comment alone", "; the cards\n66#0.08\n", code + "1: a comment alone is not a marker)"},
        {"code written as 0", "0#0.05\n", code + "1: code 0 is not between 1 and ffff)"},
        {"code above 16 bits", "10000#0.05\n", code + "1: code 10000 is not between 1 and ffff)"},
        {"huge code", "fffffffffffff#0.05\n",
         code + "1: code fffffffffffff is not between 1 and ffff)"},
        {"negative code", "-66#0.05\n", code + "1: \"-66\" is not a hexadecimal code)"},
        {"code that is no number", "xyz#0.05\n", code + "1: \"xyz\" is not a hexadecimal code)"},
        {"text after the code", "66 7#0.05\n", code + "1: \"66 7\" is not a hexadecimal code)"},
        {"no code before '#'", "#0.05\n", code + "1: no code before '#')"},
        {"size written as 0", "66#0\n", size + "1: the size is 0)"},
        {"size that is no number", "66#abc\n", size + "1: \"abc\" is not a size)"},
        {"letter after the size", "66#0.08f\n", size + "1: \"0.08f\" is not a size)"},
        {"text after the size", "66#0.08abc; table\n", size + "1: \"0.08abc\" is not a size)"},
        {"second '#' in the size", "66#0.08#1\n", size + "1: \"0.08#1\" is not a size)"},
        {"two numbers", "66#0.08 0.05\n", size + "1: \"0.08 0.05\" is not a size)"},
        {"empty size before the comment", "66#;0.05\n", size + "1: no size after '#')"},
        {"infinite size", "66#inf\n", size + "1: \"inf\" is not a size)"},
        {"negative size", "66#-0.08\n", size + "1: -0.08 m (-80 mm) is not between 5 mm and 1 m)"},
        {"too large", "66#1e30\n", size + "1: 1e30 m (1e+33 mm) is not between 5 mm and 1 m)"},
        {"beyond a float", "66#1e40\n", size + "1: 1e40 m (1e+43 mm) is not between 5 mm and 1 m)"},
        {"beyond a double", "66#1e400\n", size + "1: 1e400 m is not between 5 mm and 1 m)"},
        {"too small", "66#1e-30\n", size + "1: 1e-30 m (1e-27 mm) is not between 5 mm and 1 m)"},
        {"below a float", "66#1e-50\n",
         size + "1: 1e-50 m (1e-47 mm) is not between 5 mm and 1 m)"},
        {"just under 5 mm", "66#0.0049\n",
         size + "1: 0.0049 m (4.9 mm) is not between 5 mm and 1 m)"},
        {"line without '#'", "66#0.08\n9dd0 0.05\n",
         size + "2: no '#' between the code and the size)"},
        {"line without '#' nor a code", "66#0.08\nhello\n",
         code + "2: \"hello\" is not a hexadecimal code)"},
        {"a code listed twice", "66#0.08\n9dd0#0.05\n66#0.5\n",
         twice + "3: code 66 is already on line 1)"},
        {"a turn of an earlier code", "66#0.08\n0cc0#0.1\n",
         twice + "2: code cc0 is code 66 turned, on line 1)"},
        {"long junk is cut short", "66#0.08aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
         size + "1: \"0.08aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" is not a size)"},
        {"control bytes are shown as '?'", "66#0.08\x01\n", size + "1: \"0.08?\" is not a size)"},
        {"empty file", "", "readMarkerConfig: No markers listed! (bad.cfg lists no marker)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Parses the text directly under a bare name, so the expected message can be a fixed
            // string with no temporary path in it.
            parseMarkerConfig(c.text, "bad.cfg");
            // Reached when the parser accepts the text. It records the failure without leaving the
            // test, so the tracker check below still runs for this case.
            ADD_FAILURE() << "no exception";
        } catch (const MarkerConfigError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Through the tracker: the error comes out and the old cards stay.
        MarkerTracker tracker;
        // Gives the tracker one card to lose: code 66 with its four turns.
        tracker.setMarkerConfig(readMarkerConfig(writeTempFile("good.cfg", "66#0.08\n")));
        // The file is read while the argument is being made, so an error there leaves before
        // setMarkerConfig is entered and the tracker's cards are not touched.
        EXPECT_THROW(tracker.setMarkerConfig(readMarkerConfig(writeTempFile("bad.cfg", c.text))),
                     MarkerConfigError);
        // Still the four keys of code 66: fewer would mean that the failed load cleared them, more
        // that it added some.
        EXPECT_EQ(tracker.getMarkerConfig().size(), 4u);
    }
}

// The entries come back in file order, with their lines.
TEST(MarkerConfig, EntriesKeepFileOrderAndLines) {
    // The larger code comes first on purpose of the check: a list sorted by code would put 66
    // ahead of 9dd0 and fail below.
    const std::vector<MarkerFileEntry> entries =
        readMarkerConfig(writeTempFile("order.cfg", "9dd0#0.05\n66 # 0.08 ; table\n"));
    // Stops here on a wrong count, as the entries are indexed below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].code, 40400);
    EXPECT_FLOAT_EQ(entries[0].size, 0.05f);
    // Lines count from 1, as in the error messages.
    EXPECT_EQ(entries[0].line, 1);
    EXPECT_EQ(entries[1].code, 102);
    EXPECT_FLOAT_EQ(entries[1].size, 0.08f);
    EXPECT_EQ(entries[1].line, 2);
}

// Files that cannot be opened or read: the path, where a relative one was
// looked for, and the system's reason.
TEST(MarkerConfig, UnreadableFiles) {
    // The relative-path case expects this folder in its message; absolute paths are reported
    // without it.
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    const std::string missing = ::testing::TempDir() + "/no-such-dir/marker.cfg";
    const std::string directory = ::testing::TempDir();
    // A named pipe nobody writes to (opening it to read would wait for a
    // writer), an endless device, and a link to nothing.
    const testing::TempFolder temp;
    const std::string pipe = temp.file("pipe.cfg");
    // A leftover or failed pipe would make its case test something else, so setup errors end the
    // test here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = temp.file("link.cfg");
    // Making a link succeeds even though its target does not exist. Opening such a link gives the
    // same system error as a missing file, yet the expected message tells the two apart.
    ASSERT_EQ(symlink(temp.file("gone.cfg").c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        std::string message;
    };
    // The first three reasons are the system's own words; the others name the kind of file. The
    // device has to be refused by its kind, because reading /dev/zero never comes to an end.
    const Case cases[] = {
        {"missing file", missing,
         "readMarkerConfig: Could not open file! (" + missing + ": No such file or directory)"},
        {"relative path names the working folder", "no-such-marker.cfg",
         "readMarkerConfig: Could not open file! (no-such-marker.cfg in " + std::string(folder) +
             ": No such file or directory)"},
        {"a folder", directory,
         "readMarkerConfig: Could not open file! (" + directory + ": Is a directory)"},
        {"a named pipe", pipe,
         "readMarkerConfig: Could not open file! (" + pipe +
             ": not a regular file (a named pipe))"},
        {"an endless device", "/dev/zero",
         "readMarkerConfig: Could not open file! (/dev/zero: not a regular file (a character "
         "device))"},
        {"a dangling link", link,
         "readMarkerConfig: Could not open file! (" + link +
             ": a symbolic link to a missing file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A reader that opened the pipe and waited for a writer would hang on this call
            // instead of failing the case.
            readMarkerConfig(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const MarkerConfigError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A byte-order mark at the start of the file (some editors write one) is
// skipped: the file reads as it does without it, the same errors on the same
// lines. Anywhere else the mark is text, and wrong.
TEST(MarkerConfig, ByteOrderMarkAtTheStartIsSkipped) {
    // The mark's three UTF-8 bytes, kept apart from the text that follows: a hexadecimal escape
    // takes in every hexadecimal digit after it, so "\xBF66" in one literal would not be the byte
    // and then 66. The half mark below is split into two literals for the same reason.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string game = gameMarkerConfig();
    const std::vector<MarkerFileEntry> plain = readMarkerConfig(writeTempFile("plain.cfg", game));
    const std::vector<MarkerFileEntry> marked =
        readMarkerConfig(writeTempFile("marked.cfg", bom + game));
    ASSERT_EQ(marked.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(marked[i].code, plain[i].code);
        // Exact equality is right here, since both files hold the same digits and must go through
        // the same conversion.
        EXPECT_EQ(marked[i].size, plain[i].size);
        EXPECT_EQ(marked[i].line, plain[i].line);
    }
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // "" when the text reads
    };
    const std::string code = "readMarkerConfig: Could not read marker code! (bom.cfg line ";
    // One whole mark is dropped, and just at the very start. With two, the second stays in front
    // of 66 and spoils the code; two of the three bytes are no mark and stay as well. Messages
    // quote these bytes unchanged, unlike the control byte above that becomes '?'. A mark alone
    // counts as an empty file.
    const Case cases[] = {
        {"mark then a card with blanks", bom + "  66 # 0.08 ; table\r\n", ""},
        {"mark then a bad second line", bom + "66#0.08\nxyz#0.05\n",
         code + "2: \"xyz\" is not a hexadecimal code)"},
        {"mark then a blank first line", bom + "\n66#0.08\n", code + "1: the line is blank)"},
        {"mark alone", bom, "readMarkerConfig: No markers listed! (bom.cfg lists no marker)"},
        {"mark on the second line", "66#0.08\n" + bom + "9dd0#0.05\n",
         code + "2: \"" + bom + "9dd0\" is not a hexadecimal code)"},
        {"two marks", bom + bom + "66#0.08\n",
         code + "1: \"" + bom + "66\" is not a hexadecimal code)"},
        {"half a mark",
         "\xEF\xBB"
         "66#0.08\n",
         code + "1: \"\xEF\xBB"
                "66\" is not a hexadecimal code)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty message marks a text that must read: it is checked as the single card 66 (102)
        // of 0.08 m, and the error check below is skipped.
        if (c.message.empty()) {
            const std::vector<MarkerFileEntry> entries = parseMarkerConfig(c.text, "bom.cfg");
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].code, 102);
            EXPECT_FLOAT_EQ(entries[0].size, 0.08f);
            continue;
        }
        try {
            parseMarkerConfig(c.text, "bom.cfg");
            ADD_FAILURE() << "no exception";
        } catch (const MarkerConfigError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// The committed file and the tests' copy of it read as the six game cards,
// in order, one a line.
TEST(MarkerConfig, GameFilesReadAsTheGameCards) {
    // Three sources of the same list, each loaded while the table is built, so a file that fails
    // to read throws before any case is compared.
    const struct {
        const char* what;
        std::vector<MarkerFileEntry> entries;
    } cases[] = {
        {"data/marker.cfg", readMarkerConfig(std::string(QUORVEX_SOURCE_DIR) + "/data/marker.cfg")},
        {"the tests' list", parseMarkerConfig(gameMarkerConfig(), "game.cfg")},
        {"the game's entries", gameCardEntries()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the loop as well: it indexes kGameCards by the position of the entry.
        ASSERT_EQ(c.entries.size(), std::size(kGameCards));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(c.entries[i].code, kGameCards[i].code) << "line " << i + 1;
            // Compared exactly, so the digits in a file must convert to the very value in the
            // table, not to one close by.
            EXPECT_EQ(c.entries[i].size, kGameCards[i].sizeM) << "line " << i + 1;
            EXPECT_EQ(c.entries[i].line, static_cast<int>(i) + 1);
        }
    }
}

}  // namespace
}  // namespace quorvex
