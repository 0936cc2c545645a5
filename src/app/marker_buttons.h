// Two marker cards used as buttons: a card that the tracker cannot see (the
// player's hand covers it) counts as pressed.
#pragma once

#include <ostream>

namespace quorvex {

class MarkerTracker;

class MarkerButtons {
  public:
    // tracker is not owned; its marker configuration must be read already.
    // A button whose code the configuration does not list can never be
    // seen, so it is never pressed (it would fire in every pass).
    void setup(const MarkerTracker* tracker, int leftCode, int rightCode);
    // Reads visibility of both cards in the frame processed last; does
    // nothing while either code is zero.
    void update();
    bool isLeftPressed() const { return leftPressed; }
    bool isRightPressed() const { return rightPressed; }

  private:
    const MarkerTracker* tracker = nullptr;  // not owned
    int leftCode = 0;
    int rightCode = 0;
    bool leftConfigured = false;
    bool rightConfigured = false;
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
