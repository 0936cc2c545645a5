// The game's cards (cards/game_cards.h) in the marker file format, one line
// each: hexadecimal code, '#', size in metres, and the card's name after ';',
// as data/marker.cfg lists them.
#pragma once

#include <initializer_list>
#include <string>

#include "cards/game_cards.h"

namespace quorvex::testing {

// All six cards, in the cards' order.
std::string gameMarkerConfig();
// The cards of the given roles, in the order given.
std::string gameMarkerConfig(std::initializer_list<CardRole> roles);

}  // namespace quorvex::testing
