// Holds a frame source to a camera's pace: wait() returns at the next frame
// time, so a loop that grabs once per pass runs at the given frame rate.
#pragma once

#include <chrono>

namespace quorvex {

class FramePacer {
  public:
    // framesPerSecond <= 0 (or not a number) turns the pacing off.
    explicit FramePacer(double framesPerSecond);

    // Sleeps until the next frame time. The first call returns at once. A
    // caller that falls more than a frame behind is not made to catch up
    // with a burst of frames: the schedule restarts from now.
    void wait();

    bool enabled() const { return period.count() > 0; }
    double framesPerSecond() const;

  private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period{0};
    Clock::time_point next{};
    bool started = false;
};

}  // namespace quorvex
