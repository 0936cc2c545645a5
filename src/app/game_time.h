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
    // A pass takes at most the steps owed by the longer of these spans of
    // real time; a longer stall (a stalled camera, a stopped process) drops
    // the rest rather than catch up in a burst. A sixth of a second holds
    // a webcam whose rate sags in dim light; two frame periods hold a slow
    // source (--fps 1) whose frame comes a little late, while a stall of
    // seconds still adds only two frames' time.
    static constexpr double kShortestPassCapSeconds = 1.0 / 6.0;
    static constexpr double kPassCapFramePeriods = 2.0;
    // The frame rate assumed when the source does not say: a webcam's.
    static constexpr double kUsualFramesPerSecond = 30.0;
    // The range of the player's speed factor (--speed).
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 2.0;

    // speed scales game time (1: the designed pace); sourceFramesPerSecond
    // is the pace the frames come at (0 or less: kUsualFramesPerSecond).
    explicit GameTime(double speed = 1.0, double sourceFramesPerSecond = kUsualFramesPerSecond);

    // The source's pace changed (or became known): the cap follows it.
    void setSourceFramesPerSecond(double framesPerSecond);

    // Nothing before nowSeconds is owed: the next pass counts from here.
    void restart(double nowSeconds);
    // The steps a pass at real time nowSeconds (seconds on a monotonic
    // clock) takes: 0 to maxStepsPerPass(). The first call only starts the
    // count.
    int takeSteps(double nowSeconds);

    double stepsPerRealSecond() const { return stepsPerSecond; }
    // The most steps one pass takes (at least one).
    int maxStepsPerPass() const { return maxSteps; }

  private:
    double stepsPerSecond;
    int maxSteps = 1;
    double lastSeconds = 0.0;
    double owedSteps = 0.0;  // fraction of a step carried to the next pass
    bool started = false;
};

}  // namespace quorvex
