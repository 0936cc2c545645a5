// data/marker.cfg: the six game cards of cards/game_cards.h, in the format
// the game reads; the cards' names.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cards/game_cards.h"
#include "game_markers.h"
#include "media_files.h"

namespace quorvex::testing {
namespace {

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
        EXPECT_FLOAT_EQ(size, expected.sizeM);
        ASSERT_GT(consumed, 0) << "no ';' after the size";
        EXPECT_EQ(line.substr(static_cast<size_t>(consumed)), std::string(" ") + expected.name);
    }
    EXPECT_EQ(index, std::size(kGameCards));
    // The tests' copy of the list is the same text.
    EXPECT_EQ(gameMarkerConfig(), readFile(sourcePath("data/marker.cfg")));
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

// Every card is found by its code and named by its role; other codes,
// quarter turns of a card's code among them, are no card.
TEST(GameCards, NamesAndLookUp) {
    const struct {
        CardRole role;
        const char* name;
    } roles[] = {{CardRole::Table, "table"},
                 {CardRole::Bumper1, "bumper 1"},
                 {CardRole::Bumper2, "bumper 2"},
                 {CardRole::Bumper3, "bumper 3"},
                 {CardRole::LeftButton, "left button"},
                 {CardRole::RightButton, "right button"}};
    for (const auto& r : roles) {
        const GameCard& card = gameCard(r.role);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(card.role, r.role);
        EXPECT_EQ(findGameCard(card.code), &card);
        EXPECT_EQ(cardName(card.code), r.name);
    }
    const struct {
        int code;
        const char* name;
    } others[] = {{0x0cc0, "marker 3264"} /* the table card turned once */,
                  {0x0102, "marker 258"},
                  {0, "marker 0"}};
    for (const auto& c : others) {
        EXPECT_EQ(findGameCard(c.code), nullptr) << c.name;
        EXPECT_EQ(cardName(c.code), c.name);
    }
}

}  // namespace
}  // namespace quorvex::testing
