// Game time by the clock: whole physics steps at 30 a second of real time
// (times the speed), at most five a pass, driven with made-up clock readings.
#include <gtest/gtest.h>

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
