// Two marker cards used as buttons: a card that the tracker cannot see (the
// player's hand covers it) counts as pressed.
#pragma once

namespace quorvex {

class MarkerTracker;

class MarkerButtons {
  public:
    // tracker is not owned.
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
    bool leftPressed = false;
    bool rightPressed = false;
};

}  // namespace quorvex
