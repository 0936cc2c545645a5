// The menu's line for a failed save, shortened to the picture's width: the
// start and the end kept (the end holds the system's reason), never wider
// than the room it has. Fonts are stood in for by fixed widths.
#include <gtest/gtest.h>

#include <string>

#include "app/menu_screen.h"
#include "fixed_font_widths.h"

namespace quorvex {
namespace {

using testing::fixedWidth;

const std::string kLine =
    "Could not save the best games: writing the temporary file "
    "/home/player/.local/share/quorvex/scores.json.tmp-Ab12Cd failed (No space left on device)";

TEST(MenuSaveLine, ALineThatFitsIsWhole) {
    const int width = fixedWidth(HudFont::Helvetica10, kLine.c_str());
    EXPECT_EQ(shortenToWidth(kLine, width, HudFont::Helvetica10, &fixedWidth), kLine);
}

TEST(MenuSaveLine, ALongLineKeepsItsStartAndItsEnd) {
    for (const HudFont font : {HudFont::Helvetica10, HudFont::Helvetica18}) {
        for (const int room : {632, 400, 232, 100, 30}) {
            SCOPED_TRACE(room);
            const std::string line = shortenToWidth(kLine, room, font, &fixedWidth);
            EXPECT_LE(fixedWidth(font, line.c_str()), room);
            // As many characters as fit: one more would not.
            EXPECT_GT(fixedWidth(font, line.c_str()) + fixedWidth(font, "x"), room);
            const std::size_t dots = line.find("...");
            ASSERT_NE(dots, std::string::npos) << line;
            const std::string head = line.substr(0, dots);
            const std::string tail = line.substr(dots + 3);
            EXPECT_EQ(kLine.compare(0, head.size(), head), 0) << line;
            EXPECT_EQ(kLine.compare(kLine.size() - tail.size(), tail.size(), tail), 0) << line;
            EXPECT_LE(head.size() - tail.size(), 1u) << "halves of the room: " << line;
        }
    }
    const std::string wide = shortenToWidth(kLine, 632, HudFont::Helvetica10, &fixedWidth);
    EXPECT_EQ(wide.rfind("(No space left on device)"), wide.size() - 25) << wide;
    EXPECT_EQ(wide.rfind("Could not save the best games: ", 0), 0u) << wide;
}

TEST(MenuSaveLine, NoRoomGivesNothing) {
    EXPECT_EQ(shortenToWidth(kLine, 17, HudFont::Helvetica10, &fixedWidth), "");
    EXPECT_EQ(shortenToWidth(kLine, 18, HudFont::Helvetica10, &fixedWidth), "...");
    EXPECT_EQ(shortenToWidth("", 0, HudFont::Helvetica10, &fixedWidth), "");
}

}  // namespace
}  // namespace quorvex
