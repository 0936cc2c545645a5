/*
 * Paces a loop by sleeping until a due time that moves on by whole periods, so the caller's own
 * work between waits does not add up as drift.
 */
#include "sources/frame_pacer.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace quorvex {

PacingClock PacingClock::steady() {
    using Clock = std::chrono::steady_clock;
    PacingClock clock;
    clock.now = [] {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    clock.sleepUntil = [](double seconds) {
        const auto until = Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        std::this_thread::sleep_until(until);
    };
    return clock;
}

FramePacer::FramePacer(double framesPerSecond, PacingClock pacingClock)
    : clock(std::move(pacingClock)) {
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0.0) {
        periodSeconds = 1.0 / framesPerSecond;
    }
}

double FramePacer::framesPerSecond() const {
    return enabled() ? 1.0 / periodSeconds : 0.0;
}

void FramePacer::setClock(PacingClock newClock) {
    clock = std::move(newClock);
    // The due time was read on the old clock, whose origin may differ, so the next wait() must set
    // a new one.
    started = false;
}

void FramePacer::wait() {
    if (!enabled()) {
        return;
    }
    const double now = clock.now();
    if (!started) {
        started = true;
        nextSeconds = now + periodSeconds;
        return;
    }
    // With a period of 0.04 s and a frame due at 1.00, arriving at 1.03 returns at once and makes
    // 1.04 the next due time; arriving at 1.05 makes it 1.09.
    if (now < nextSeconds) {
        clock.sleepUntil(nextSeconds);
        nextSeconds += periodSeconds;
    } else if (now - nextSeconds > periodSeconds) {
        nextSeconds = now + periodSeconds;  // far behind: start over rather than rush
    } else {
        nextSeconds += periodSeconds;
    }
}

}  // namespace quorvex
