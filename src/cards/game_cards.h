// The game's six printed cards, in one table: the code printed on each (in
// hex, as marker.cfg writes it), the game's name for it, what it does, its
// printed size and where a player lays it on the virtual desk. Everything
// that needs a card's code, name or place reads it here.
#pragma once

#include <string>

namespace quorvex {

enum class CardRole { Table, Bumper1, Bumper2, Bumper3, LeftButton, RightButton };

struct GameCard {
    int code;          // the printed code
    const char* name;  // "table", "bumper 1", ..., "right button"
    const char* mark;  // its short mark on the layout drawing: "T", "1" to "3", "L", "R"
    CardRole role;
    float sizeM;  // edge of the printed black square (m)
    // Resting place on the virtual desk, in the table card's frame (m; x to
    // the player's right, y away from the player), and its turn on the desk
    // (degrees, counter-clockwise seen from above).
    float deskX, deskY, deskTurnDeg;
};

inline constexpr int kGameCardCount = 6;
inline constexpr GameCard kGameCards[kGameCardCount] = {
    {0x0066, "table", "T", CardRole::Table, 0.08f, 0.0f, 0.0f, 0.0f},
    {0x9dd0, "bumper 1", "1", CardRole::Bumper1, 0.05f, -0.09f, 0.035f, 6.0f},
    {0x6066, "bumper 2", "2", CardRole::Bumper2, 0.05f, 0.0f, 0.085f, -5.0f},
    {0x3bb8, "bumper 3", "3", CardRole::Bumper3, 0.05f, 0.09f, 0.035f, -8.0f},
    {0xb3ce, "left button", "L", CardRole::LeftButton, 0.05f, -0.12f, -0.15f, 10.0f},
    {0x8dff, "right button", "R", CardRole::RightButton, 0.05f, 0.12f, -0.15f, -7.0f},
};

// The card of a role (every role has one).
constexpr const GameCard& gameCard(CardRole role) {
    return kGameCards[static_cast<int>(role)];
}
// The card printed with `code`, or nullptr when it is not one of the game's.
constexpr const GameCard* findGameCard(int code) {
    for (const GameCard& card : kGameCards) {
        if (card.code == code) {
            return &card;
        }
    }
    return nullptr;
}

// A button card: covering it fires its flipper.
constexpr bool isButtonRole(CardRole role) {
    return role == CardRole::LeftButton || role == CardRole::RightButton;
}

static_assert(kGameCards[static_cast<int>(CardRole::RightButton)].role == CardRole::RightButton,
              "kGameCards is in the order of CardRole");

inline constexpr int kTableMarkerCode = gameCard(CardRole::Table).code;
inline constexpr int kBumperMarkerCodes[3] = {gameCard(CardRole::Bumper1).code,
                                              gameCard(CardRole::Bumper2).code,
                                              gameCard(CardRole::Bumper3).code};
inline constexpr int kLeftButtonCode = gameCard(CardRole::LeftButton).code;
inline constexpr int kRightButtonCode = gameCard(CardRole::RightButton).code;

// The game's name of a card ("table", ..., "right button"), or "marker
// <code>" for a code that is not one of the game's.
inline std::string cardName(int code) {
    const GameCard* card = findGameCard(code);
    return card != nullptr ? card->name : "marker " + std::to_string(code);
}

}  // namespace quorvex
