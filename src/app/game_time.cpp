#include "app/game_time.h"

#include <cmath>

#include "physics/physics_constants.h"

namespace quorvex {

namespace {

// Passes at exact fractions of a step (60 a second: half a step each) sum to
// whole steps only up to rounding; this much short of a step still counts.
constexpr double kStepRoundingSlack = 1e-6;

}  // namespace

GameTime::GameTime(double speed)
    : stepsPerSecond(kGameSecondsPerRealSecond / kStepSeconds * speed) {}

void GameTime::restart(double nowSeconds) {
    lastSeconds = nowSeconds;
    owedSteps = 0.0;
    started = true;
}

int GameTime::takeSteps(double nowSeconds) {
    if (!started) {
        restart(nowSeconds);
        return 0;
    }
    // A clock that goes back owes nothing.
    const double elapsed = nowSeconds > lastSeconds ? nowSeconds - lastSeconds : 0.0;
    lastSeconds = nowSeconds;
    owedSteps += elapsed * stepsPerSecond;
    const double whole = std::floor(owedSteps + kStepRoundingSlack);
    if (whole > kMaxStepsPerPass) {
        owedSteps = 0.0;  // a stall: the time beyond the last step is dropped
        return kMaxStepsPerPass;
    }
    owedSteps -= whole;
    return static_cast<int>(whole);
}

}  // namespace quorvex
