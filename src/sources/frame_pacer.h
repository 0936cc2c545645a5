// Holds a frame source to a camera's pace: wait() returns at the next frame
// time, so a loop that grabs once per pass runs at the given frame rate.
#pragma once

#include <functional>

namespace quorvex {

// A monotonic clock in seconds and a way to sleep on it. The program uses
// the steady clock; tests give a clock of their own that jumps instead.
struct PacingClock {
    std::function<double()> now;             // seconds, any fixed origin
    std::function<void(double)> sleepUntil;  // returns at or after that reading
    static PacingClock steady();
};

class FramePacer {
  public:
    // framesPerSecond <= 0 (or not a number) turns the pacing off.
    explicit FramePacer(double framesPerSecond, PacingClock clock = PacingClock::steady());

    // Sleeps until the next frame time. The first call returns at once. A
    // caller that falls more than a frame behind is not made to catch up
    // with a burst of frames: the schedule restarts from now.
    void wait();

    bool enabled() const { return periodSeconds > 0.0; }
    double framesPerSecond() const;
    // Another clock from the next wait() on; the schedule starts over.
    void setClock(PacingClock newClock);

  private:
    PacingClock clock;
    double periodSeconds = 0.0;
    double nextSeconds = 0.0;  // the next frame time, on `clock`
    bool started = false;
};

}  // namespace quorvex
