/*
 * Copies the tracker's answers about its last frame into a plain value that later tracking does
 * not change. Most cards count by being seen, but a listed button card counts as pressed by being
 * absent. That rule is applied twice, in isCovered for the flippers and in cardLights for the
 * strip, so both must change together.
 */
#include "app/desk_state.h"

#include <cstddef>

#include "app/marker_buttons.h"
#include "cards/game_cards.h"
#include "tracking/marker_tracker.h"

namespace quorvex {

namespace {

// Listed and not seen: a hand covers it.
bool isCovered(const MarkerTracker& tracker, int code) {
    // Without the list check, a button card missing from the marker list would count as pressed in
    // every frame.
    return isConfiguredCard(tracker, code) && !tracker.isTracked(code);
}

// Tracked, but held with the desk while an arm covers it (the table card).
bool isHeld(const MarkerTracker& tracker, int code) {
    for (const TrackedMarker& marker : tracker.trackedMarkers()) {
        if (marker.code == code) {
            return marker.held;
        }
    }
    return false;
}

CardLights cardLights(const MarkerTracker& tracker) {
    CardLights lights;
    for (int i = 0; i < kGameCardCount; ++i) {
        const GameCard& card = kGameCards[i];
        if (tracker.isTracked(card.code)) {
            // A held card still counts as tracked, so the two are told apart inside this branch.
            lights.light[i] = isHeld(tracker, card.code) ? CardLight::Held : CardLight::Seen;
        } else if (isButtonRole(card.role) && isConfiguredCard(tracker, card.code)) {
            lights.light[i] = CardLight::Pressed;
        } else {
            lights.light[i] = CardLight::Unseen;
        }
    }
    return lights;
}

}  // namespace

// Entry i belongs to kBumperMarkerCodes[i]. A card that is untracked, or has no pose relative to
// the table card, keeps its default entry, so no place carries over from an earlier pass.
BumperCardPlaces bumperCardPlaces(const MarkerTracker& tracker) {
    BumperCardPlaces places;
    for (std::size_t i = 0; i < places.size(); ++i) {
        MarkerPose card;
        if (tracker.isTracked(kBumperMarkerCodes[i]) &&
            tracker.getRelativePose(kTableMarkerCode, kBumperMarkerCodes[i], card)) {
            places[i] = BumperCardPlace{true, card.t.x, card.t.y, card.t.z};
        }
    }
    return places;
}

DeskState readDesk(const MarkerTracker& tracker) {
    DeskState desk;
    desk.tableTracked = tracker.getPose(kTableMarkerCode, desk.tablePose);
    desk.bumperCards = bumperCardPlaces(tracker);
    desk.leftButtonCovered = isCovered(tracker, kLeftButtonCode);
    desk.rightButtonCovered = isCovered(tracker, kRightButtonCode);
    desk.lights = cardLights(tracker);
    desk.trackedCount = tracker.trackedCount();
    desk.threshold.automatic = tracker.getThresholdMode() == ThresholdMode::Automatic;
    desk.threshold.level = tracker.getThreshold();
    return desk;
}

}  // namespace quorvex
