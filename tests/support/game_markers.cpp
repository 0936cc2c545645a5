/*
 * Builds marker list text by formatting one card at a time and joining the lines.
 */
#include "game_markers.h"

#include <charconv>
#include <cstdio>

namespace quorvex::testing {

namespace {

std::string markerLine(const GameCard& card) {
    char code[8];
    std::snprintf(code, sizeof code, "%x", card.code);
    // The shortest text that reads back as the same float: "0.08".
    char size[32];
    // to_chars writes no terminating null, so the text's length comes from written.ptr.
    const std::to_chars_result written = std::to_chars(size, size + sizeof size, card.sizeM);
    return std::string(code) + "#" + std::string(size, written.ptr) + "; " + card.name + "\n";
}

}  // namespace

std::string gameMarkerConfig() {
    std::string text;
    for (const GameCard& card : kGameCards) {
        text += markerLine(card);
    }
    return text;
}

std::string gameMarkerConfig(std::initializer_list<CardRole> roles) {
    std::string text;
    // A role given twice yields two lines, and an empty list yields empty text.
    for (CardRole role : roles) {
        text += markerLine(gameCard(role));
    }
    return text;
}

}  // namespace quorvex::testing
