// data/marker.cfg: the six game cards, in the format the game reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "media_files.h"

namespace quorvex::testing {
namespace {

struct GameCard {
    int code;
    float size;        // metres
    const char* name;  // the comment after ';'
};

// The table card, the three bumper cards, the two flipper button cards.
const GameCard kGameCards[] = {
    {102, 0.08f, "table"},      {40400, 0.05f, "bumper 1"},    {24678, 0.05f, "bumper 2"},
    {15288, 0.05f, "bumper 3"}, {46030, 0.05f, "left button"}, {36351, 0.05f, "right button"},
};

TEST(MarkerFile, ListsTheSixGameCardsInOrder) {
    std::istringstream file(readFile(sourcePath("data/marker.cfg")));
    std::string line;
    size_t index = 0;
    while (std::getline(file, line)) {
        SCOPED_TRACE("line " + std::to_string(index + 1) + ": " + line);
        ASSERT_LT(index, std::size(kGameCards)) << "more lines than game cards";
        const GameCard& expected = kGameCards[index++];
        unsigned code = 0;
        float size = 0.0f;
        int consumed = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%x#%f;%n", &code, &size, &consumed), 2);
        EXPECT_EQ(static_cast<int>(code), expected.code);
        EXPECT_FLOAT_EQ(size, expected.size);
        ASSERT_GT(consumed, 0) << "no ';' after the size";
        EXPECT_EQ(line.substr(static_cast<size_t>(consumed)), std::string(" ") + expected.name);
    }
    EXPECT_EQ(index, std::size(kGameCards));
}

// The game stops at a blank line or a carriage return left in a code field.
TEST(MarkerFile, HasNoBlankLinesAndEndsWithOneLineFeed) {
    const std::string text = readFile(sourcePath("data/marker.cfg"));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), '\n');
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace quorvex::testing
