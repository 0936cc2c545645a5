// A clock for pacing tests that never sleeps: waiting moves it to the time
// waited for, and a test moves it on to stand for work done between frames.
#pragma once

#include <vector>

#include "sources/frame_pacer.h"

namespace quorvex::testing {

class JumpingClock {
  public:
    double now() const { return seconds; }
    // Time spent between two waits (a pass's work).
    void advance(double by) { seconds += by; }
    // The seconds each wait slept, in order; waits that returned at once
    // slept nothing and are not listed.
    const std::vector<double>& sleeps() const { return slept; }
    // The clock for a pacer; this object must outlive it.
    PacingClock pacingClock() {
        return PacingClock{[this] { return seconds; },
                           [this](double until) {
                               if (until > seconds) {
                                   slept.push_back(until - seconds);
                                   seconds = until;
                               }
                           }};
    }

  private:
    double seconds = 50.0;  // any origin
    std::vector<double> slept;
};

}  // namespace quorvex::testing
