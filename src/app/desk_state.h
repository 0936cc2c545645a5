// What the desk shows in one pass, read from the tracker once, right after
// it tracked the pass's frame: the table card's pose, the bumper cards' places
// on the table, the covered button cards, and what the HUD and the card strip
// show. Play (the buttons, the table) and drawing (the scene) take this value;
// neither reads the tracker.
#pragma once

#include "app/card_strip.h"
#include "physics/bumper_cards.h"
#include "pose/pose_types.h"

namespace quorvex {

class MarkerTracker;

struct DeskState {
    // The table card, tracked in this pass, and then its pose in the camera
    // frame (metres); the table stands on it and the table card's hint
    // watches it.
    bool tableTracked = false;
    MarkerPose tablePose;
    // Each bumper card's place on the table card in this pass.
    BumperCardPlaces bumperCards;
    // A listed button card that is not seen is covered: its flipper fires.
    // A button the marker list lacks is never covered.
    bool leftButtonCovered = false;
    bool rightButtonCovered = false;
    // Each game card's light in the strip, in the order of kGameCards.
    CardLights lights;
    // Cards tracked in this pass, configured or not ("Tracked Markers").
    int trackedCount = 0;
    ThresholdShown threshold;
};

// The desk as the tracker saw it in the frame it processed last.
DeskState readDesk(const MarkerTracker& tracker);

// Where the tracker saw the bumper cards on the table card in its last frame.
BumperCardPlaces bumperCardPlaces(const MarkerTracker& tracker);

}  // namespace quorvex
