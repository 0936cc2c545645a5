// Game time at a fixed rate, whatever the frame rate: each pass of the main
// loop takes as many physics steps (kStepSeconds of game time each,
// physics/physics_constants.h) as the real time since the last pass owes.
#pragma once

namespace quorvex {

class GameTime {
  public:
    // 0.3 s of game time per real second: how the game plays when it steps
    // once per pass at 30 passes a second.
    static constexpr double kGameSecondsPerRealSecond = 0.3;
    // A pass takes at most this many steps; a longer stall drops the rest
    // rather than catch up in a burst.
    static constexpr int kMaxStepsPerPass = 5;
    // The range of the player's speed factor (--speed).
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 2.0;

    // speed scales game time (1: the designed pace).
    explicit GameTime(double speed = 1.0);

    // Nothing before nowSeconds is owed: the next pass counts from here.
    void restart(double nowSeconds);
    // The steps a pass at real time nowSeconds (seconds on a monotonic
    // clock) takes: 0 to kMaxStepsPerPass. The first call only starts the count.
    int takeSteps(double nowSeconds);

    double stepsPerRealSecond() const { return stepsPerSecond; }

  private:
    double stepsPerSecond;
    double lastSeconds = 0.0;
    double owedSteps = 0.0;  // fraction of a step carried to the next pass
    bool started = false;
};

}  // namespace quorvex
