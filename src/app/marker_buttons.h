// Two marker cards used as buttons: a listed card that the camera cannot see
// (the player's hand covers it) counts as pressed; and the start-up check of
// the game's cards against the marker configuration.
#pragma once

#include <ostream>

namespace quorvex {

class MarkerTracker;
struct DeskState;

// The flippers' buttons as the desk showed them in the pass that played last.
class MarkerButtons {
  public:
    // The covered button cards of this pass (DeskState: a button the
    // configuration does not list is never covered, else it would fire in
    // every pass).
    void update(const DeskState& desk);
    bool isLeftPressed() const { return leftPressed; }
    bool isRightPressed() const { return rightPressed; }

  private:
    bool leftPressed = false;
    bool rightPressed = false;
};

// True when the marker configuration lists `code` itself (a listed quarter
// turn of it is another card as far as the game is concerned).
bool isConfiguredCard(const MarkerTracker& tracker, int code);

// The game's cards against the marker configuration, at start-up: without
// the table card nothing can be played, so that throws std::runtime_error
// with the message to show; each button or bumper card that is not listed
// gets one warning line on `warnings`, naming the card, and each pair of
// listed cards that look alike (lookAlikeWarning) one more.
void checkGameCards(const MarkerTracker& tracker, std::ostream& warnings);

}  // namespace quorvex
