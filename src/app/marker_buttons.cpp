/*
 * Checks the game's card codes against the tracker's marker configuration, and holds the two
 * button states that move the flippers. A missing table card throws before any warning is written;
 * other missing cards and look-alike pairs only warn.
 */
#include "app/marker_buttons.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/desk_state.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

std::string cardWithCode(int code) {
    char hex[16];
    // Lowercase hexadecimal without a prefix: 102 reads as "code 66".
    std::snprintf(hex, sizeof hex, "%x", code);
    return cardName(code) + " (code " + hex + ")";
}

}  // namespace

bool isConfiguredCard(const MarkerTracker& tracker, int code) {
    const auto& config = tracker.getMarkerConfig();
    const auto entry = config.find(code);
    // Finding the key is not enough: an entry under `code` whose own code differs counts as not
    // listed.
    return entry != config.end() && entry->second.code == code;
}

void checkGameCards(const MarkerTracker& tracker, std::ostream& warnings) {
    if (!isConfiguredCard(tracker, kTableMarkerCode)) {
        throw std::runtime_error("The marker configuration does not list the " +
                                 cardWithCode(kTableMarkerCode) +
                                 ": the table cannot be shown. Add a line \"66#0.08\" to "
                                 "marker.cfg.");
    }
    for (const GameCard& card : kGameCards) {
        if (card.role != CardRole::Table && !isConfiguredCard(tracker, card.code)) {
            warnings << "Warning: marker.cfg does not list the " << cardWithCode(card.code)
                     << (isButtonRole(card.role) ? "; its flipper moves only by key"
                                                 : "; its bumper stays in its start place")
                     << std::endl;
        }
    }
    for (const LookAlikeCards& pair : tracker.lookAlikeCards()) {
        warnings << lookAlikeWarning(pair) << std::endl;
    }
}

void MarkerButtons::update(const DeskState& desk) {
    // Both flags are overwritten, so a press ends at the first update that finds its card
    // uncovered.
    leftPressed = desk.leftButtonCovered;
    rightPressed = desk.rightButtonCovered;
}

}  // namespace quorvex
