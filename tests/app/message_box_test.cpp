/*
 * Feeds typed answers to the yes/no reader through temporary files, and error messages to the text
 * layout, and compares both with exact expected results. The layout cases cover two separate
 * steps: a single overlong word loses its middle, and a line that is still too long breaks at a
 * blank. Widths are counted in characters, not bytes, so a helper measures the laid-out lines the
 * same way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/message_box.h"

namespace quorvex {
namespace {

// The terminal fallback of the fullscreen question: only a clear yes is Yes.
TEST(MessageBox, TerminalAnswers) {
    // Letter case and a CR LF ending make no difference, but the whole word must match, so "yess"
    // is a no. The empty entry is end of input without even a line feed.
    const struct {
        const char* typed;
        bool yes;
    } cases[] = {
        {"y\n", true}, {"Yes\n", true},   {"YES\r\n", true}, {"n\n", false},
        {"\n", false}, {"yess\n", false}, {"", false},       {"no thanks\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::FILE* in = std::tmpfile();
        ASSERT_NE(in, nullptr);
        std::fputs(c.typed, in);
        // Back to the start, or the reader would begin at the end of what was just written.
        std::rewind(in);
        EXPECT_EQ(readYesNoAnswer(in), c.yes);
        std::fclose(in);
    }
}

// Longest line of a box text, in code points.
int longestLine(const std::string& text) {
    int longest = 0;
    int current = 0;
    for (char c : text) {
        if (c == '\n') {
            // UTF-8 continuation bytes (10xxxxxx) are not counted: for c3 a9 only c3 adds one.
            current = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            longest = std::max(longest, ++current);
        }
    }
    return longest;
}

TEST(MessageBox, TextIsLaidOutToStayOnTheScreen) {
    const std::string longPath = "/home/player/" + std::string(100000, 'v') + "/clip.mp4";
    const std::string folder70 = "/media/" + std::string(54, 'f') + "/clip.mp4";  // 70 chars
    struct Case {
        const char* what;
        std::string message;
        std::string shown;
    };
    // A shortened word is 28 characters, three dots and 29 characters, 60 in all. After "Could not
    // open video" and a blank that makes 81, so the line breaks; the sentence's first line, at
    // exactly 80, does not.
    const Case cases[] = {
        {"short text stays", "readMarkerConfig: Could not open file!",
         "readMarkerConfig: Could not open file!"},
        {"a run of exactly 60 stays", std::string(60, 'x'), std::string(60, 'x')},
        {"a path of 70 loses its middle", "Cannot open " + folder70,
         "Cannot open /media/" + std::string(21, 'f') + "..." + std::string(20, 'f') + "/clip.mp4"},
        {"a path of 100000 characters", "Could not open video " + longPath + ": no frames",
         "Could not open video\n/home/player/" + std::string(15, 'v') + "..." +
             std::string(19, 'v') + "/clip.mp4: no frames"},
        {"a long sentence wraps at blanks",
         "readMarkerConfig: Could not read marker size! (marker.cfg line 1: \"0.08f\" is not a "
         "size)",
         "readMarkerConfig: Could not read marker size! (marker.cfg line 1: \"0.08f\" is not\n"
         "a size)"},
        {"line feeds are kept", "first\n\nthird", "first\n\nthird"},
        // 57 two-byte letters plus "...": no character is cut in half.
        {"UTF-8 is cut between characters", std::string(70 * 2, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leading NUL only marks the UTF-8 case, whose input and expected text are built here.
        if (c.message[0] == '\0') {
            std::string word;
            for (int i = 0; i < 70; ++i) {
                word += "\xc3\xa9";  // é
            }
            const std::string shown = boxText(word);
            std::string expected;
            for (int i = 0; i < 28; ++i) {
                expected += "\xc3\xa9";
            }
            expected += "...";
            for (int i = 0; i < 29; ++i) {
                expected += "\xc3\xa9";
            }
            EXPECT_EQ(shown, expected);
            continue;
        }
        const std::string shown = boxText(c.message);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(longestLine(shown), kBoxLineChars);
    }
}

}  // namespace
}  // namespace quorvex
