#include "app/game_time.h"

#include <algorithm>
#include <cmath>

#include "physics/physics_constants.h"

namespace quorvex {

namespace {

// Passes at exact fractions of a step (60 a second: half a step each) sum to
// whole steps only up to rounding; this much short of a step still counts.
constexpr double kStepRoundingSlack = 1e-6;

}  // namespace

GameTime::GameTime(double speed, double sourceFramesPerSecond)
    : stepsPerSecond(kGameSecondsPerRealSecond / kStepSeconds * speed) {
    setSourceFramesPerSecond(sourceFramesPerSecond);
}

void GameTime::setSourceFramesPerSecond(double framesPerSecond) {
    const double rate = framesPerSecond > 0.0 ? framesPerSecond : kUsualFramesPerSecond;
    const double capSeconds = std::max(kShortestPassCapSeconds, kPassCapFramePeriods / rate);
    // At a quarter speed a sixth of a second owes 1.25 steps: the pass
    // takes one, and a stall never stops the game outright.
    maxSteps =
        std::max(1, static_cast<int>(std::floor(capSeconds * stepsPerSecond + kStepRoundingSlack)));
}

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
    if (whole > maxSteps) {
        owedSteps = 0.0;  // a stall: the time beyond the last step is dropped
        return maxSteps;
    }
    owedSteps -= whole;
    return static_cast<int>(whole);
}

}  // namespace quorvex
