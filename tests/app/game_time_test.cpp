// Game time by the clock: whole physics steps at 30 a second of real time
// (times the speed), at most a sixth of a second's or two source frames'
// worth a pass, driven with made-up clock readings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/game_time.h"

namespace quorvex {
namespace {

constexpr double kStart = 100.0;  // any clock origin

// Steps of each pass when passes come `rate` times a second for `seconds`.
std::vector<int> stepsOfPasses(GameTime& time, double rate, double seconds) {
    std::vector<int> steps;
    const int passes = static_cast<int>(seconds * rate + 0.5);
    for (int pass = 1; pass <= passes; ++pass) {
        steps.push_back(time.takeSteps(kStart + pass / rate));
    }
    return steps;
}

int sum(const std::vector<int>& values) {
    int total = 0;
    for (int v : values) {
        total += v;
    }
    return total;
}

// The same real time takes the same steps at any pass rate, spread evenly.
TEST(GameTime, StepsFollowRealTimeAtAnyPassRate) {
    const struct {
        double passesPerSecond;
        int fewest, most;  // steps of one pass
    } cases[] = {
        {15.0, 2, 2}, {30.0, 1, 1}, {60.0, 0, 1}, {24.0, 1, 2}, {7.5, 4, 4}, {120.0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.passesPerSecond << " passes a second");
        GameTime time;
        time.restart(kStart);
        const std::vector<int> steps = stepsOfPasses(time, c.passesPerSecond, 2.0);
        EXPECT_EQ(sum(steps), 60) << "0.6 s of game time in 0.01 s steps";
        for (int s : steps) {
            EXPECT_GE(s, c.fewest);
            EXPECT_LE(s, c.most);
        }
    }
}

TEST(GameTime, SpeedScalesTheSteps) {
    const struct {
        double speed;
        int steps;  // in 2 s of real time
    } cases[] = {{0.25, 15}, {0.5, 30}, {1.0, 60}, {1.5, 90}, {2.0, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed);
        GameTime time(c.speed);
        time.restart(kStart);
        EXPECT_EQ(sum(stepsOfPasses(time, 30.0, 2.0)), c.steps);
        EXPECT_DOUBLE_EQ(time.stepsPerRealSecond(), 30.0 * c.speed);
    }
}

// A stall owes many steps: the pass takes five and drops the rest, and the
// passes after it take their usual share, not a burst.
TEST(GameTime, AStallTakesFiveStepsAndDropsTheRest) {
    const struct {
        double stallSeconds;
        int steps;
    } cases[] = {{0.1, 3}, {1.0 / 6.0, 5}, {0.2, 5}, {1.0, 5}, {30.0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stallSeconds << " s stall");
        GameTime time;
        time.restart(kStart);
        EXPECT_EQ(time.takeSteps(kStart + c.stallSeconds), c.steps);
        EXPECT_EQ(time.takeSteps(kStart + c.stallSeconds + 1.0 / 30.0), 1);
        EXPECT_EQ(time.takeSteps(kStart + c.stallSeconds + 2.0 / 30.0), 1);
    }
}

// A slow source keeps the game's pace: at 1 and 5 frames a second, one pass
// a frame, the game time is 0.3 s a real second times the speed, each pass
// taking its frame's share. Frames that come late and early by turns (0.4 of
// a period either way) change nothing.
TEST(GameTime, ASlowSourceKeepsThePace) {
    constexpr double kRealSeconds = 12.0;
    for (const double framesPerSecond : {1.0, 5.0}) {
        for (const double speed : {0.25, 1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message()
                         << framesPerSecond << " frames a second, speed " << speed);
            const double owedPerPass = 30.0 * speed / framesPerSecond;
            const int expected = static_cast<int>(std::lround(30.0 * speed * kRealSeconds));
            GameTime steady(speed, framesPerSecond);
            steady.restart(kStart);
            const std::vector<int> steps = stepsOfPasses(steady, framesPerSecond, kRealSeconds);
            EXPECT_EQ(sum(steps), expected) << "0.3 x speed x real time, in 0.01 s steps";
            EXPECT_NEAR(sum(steps) * 0.01, 0.3 * speed * kRealSeconds, 1e-9);
            for (int s : steps) {
                EXPECT_GE(s, std::floor(owedPerPass));
                EXPECT_LE(s, std::ceil(owedPerPass));
            }
            // Late, early, late, early: every frame's time still counts.
            GameTime uneven(speed, framesPerSecond);
            uneven.restart(kStart);
            const double period = 1.0 / framesPerSecond;
            const int passes = static_cast<int>(std::lround(kRealSeconds * framesPerSecond));
            int total = 0;
            for (int pass = 1; pass <= passes; ++pass) {
                const double offset = pass == passes ? 0.0 : (pass % 2 == 1 ? 0.4 : -0.4);
                total += uneven.takeSteps(kStart + (pass + offset) * period);
            }
            EXPECT_EQ(total, expected) << "frames late and early by turns";
        }
    }
}

// The most a pass takes: the steps of a sixth of a second of real time, or
// of two frame periods of a slower source; a stall of any length takes that
// and drops the rest, and the passes after it take their usual share.
TEST(GameTime, AStallTakesAtMostTwoFramesOrASixthOfASecond) {
    const struct {
        double framesPerSecond, speed;
        int most;  // steps of one pass
    } cases[] = {
        {30.0, 1.0, 5},  {60.0, 1.0, 5},  {15.0, 1.0, 5},  {10.0, 1.0, 6}, {5.0, 1.0, 12},
        {1.0, 1.0, 60},  {1.0, 0.25, 15}, {1.0, 2.0, 120}, {5.0, 0.25, 3}, {30.0, 2.0, 10},
        {30.0, 0.25, 1}, {0.0, 1.0, 5},   {-3.0, 1.0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.framesPerSecond << " frames a second, speed " << c.speed);
        GameTime time(c.speed, c.framesPerSecond);
        EXPECT_EQ(time.maxStepsPerPass(), c.most);
        for (const double stallSeconds : {3.0, 30.0, 3600.0}) {
            time.restart(kStart);
            EXPECT_EQ(time.takeSteps(kStart + stallSeconds), c.most) << stallSeconds << " s";
            if (c.framesPerSecond > 0.0) {
                const double period = 1.0 / c.framesPerSecond;
                const double owed = 30.0 * c.speed * period;
                const int next = time.takeSteps(kStart + stallSeconds + period);
                EXPECT_GE(next, std::floor(owed));
                EXPECT_LE(next, std::ceil(owed));
            }
        }
    }
    // The source's pace, learnt after the start, moves the cap.
    GameTime time;
    time.setSourceFramesPerSecond(1.0);
    EXPECT_EQ(time.maxStepsPerPass(), 60);
    time.setSourceFramesPerSecond(30.0);
    EXPECT_EQ(time.maxStepsPerPass(), 5);
}

TEST(GameTime, FractionsCarryOverAndRestartDropsThem) {
    GameTime time;
    time.restart(kStart);
    EXPECT_EQ(time.takeSteps(kStart + 0.02), 0) << "0.6 of a step";
    EXPECT_EQ(time.takeSteps(kStart + 0.04), 1) << "1.2 steps owed";
    EXPECT_EQ(time.takeSteps(kStart + 0.06), 0) << "0.8 owed";
    time.restart(kStart + 0.06);
    EXPECT_EQ(time.takeSteps(kStart + 0.08), 0) << "the 0.8 was dropped";
    EXPECT_EQ(time.takeSteps(kStart + 0.10), 1);
}

TEST(GameTime, TheFirstReadingAndABackwardClockOweNothing) {
    GameTime time;
    EXPECT_EQ(time.takeSteps(kStart), 0) << "the first reading only starts the count";
    EXPECT_EQ(time.takeSteps(kStart + 0.1), 3);
    EXPECT_EQ(time.takeSteps(kStart - 5.0), 0) << "the clock went back";
    EXPECT_EQ(time.takeSteps(kStart - 5.0 + 0.1), 3) << "counting goes on from the new reading";
}

}  // namespace
}  // namespace quorvex
