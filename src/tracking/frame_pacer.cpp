/*
 * Paces a calling loop against a steady-clock deadline that moves on by whole periods, so time the
 * caller spends working comes out of the wait.
 */
#include "tracking/frame_pacer.h"

#include <cmath>
#include <thread>

namespace quorvex {

FramePacer::FramePacer(double framesPerSecond) {
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0.0) {
        period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / framesPerSecond));
    }
}

double FramePacer::framesPerSecond() const {
    if (!enabled()) {
        return 0.0;
    }
    return 1.0 / std::chrono::duration<double>(period).count();
}

void FramePacer::wait() {
    if (!enabled()) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!started) {
        started = true;
        next = now + period;
        return;
    }
    if (now < next) {
        std::this_thread::sleep_until(next);
        next += period;
    } else if (now - next > period) {
        next = now + period;  // far behind: start over rather than rush
    } else {
        // Stepping from the old deadline, not from now, keeps lateness from adding up: with a 40
        // ms period, a call 10 ms late leaves 30 ms to the next.
        next += period;
    }
}

}  // namespace quorvex
