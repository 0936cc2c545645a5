// The whole table driven pass by pass as the game's loop drives it while the
// table and both button cards are in view: key presses at intervals, flippers
// set back to rest every pass, a lost ball put back, one step, then the
// table's placement of flippers, bumpers and side boxes (Table::update).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "physics/ball.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/table.h"

namespace quorvex {
namespace {

struct PlayCase {
    const char* name;
    int keyEvery;  // passes between presses of both flipper keys; 0 = never
};

struct PlayResult {
    int lost = 0;
    double fastestBall = 0;    // m/s, after any step
    double fastestPaddle = 0;  // rad/s, right after a rest
};

class TablePlayTest : public ::testing::TestWithParam<PlayCase> {
  protected:
    PlayResult play(int passes, int keyEvery) {
        PhysicsWorld world;
        Table table(&world);
        Flipper& left = table.getLeftFlipper();
        Flipper& right = table.getRightFlipper();
        Ball& ball = table.getBall();
        // The bumper cards lie where the table puts the bumpers at first.
        BumperCardPlaces cards;
        cards[0] = BumperCardPlace{true, -0.03f, 0.05f, 0.02f};
        cards[1] = BumperCardPlace{true, 0.03f, 0.03f, 0.02f};
        cards[2] = BumperCardPlace{true, 0.03f, 0.0f, 0.02f};
        seedSolverRandom(12345);

        PlayResult result;
        for (int pass = 0; pass < passes; ++pass) {
            // Key releases come first in a pass.
            if (keyEvery > 0 && pass % keyEvery == 0) {
                left.addForce(0, 0.2, 0);
                right.addForce(0, 0.2, 0);
            }
            // Both button cards visible: back to rest.
            left.setRest(-0.7f);
            right.setRest(0.7f);
            for (const Flipper* f : {&left, &right}) {
                const double* w = f->getAngularVelocity();
                result.fastestPaddle = std::max(result.fastestPaddle,
                                                std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
            }
            if (!ball.isOnTable()) {
                table.putBallBack();
                ++result.lost;
            }
            world.step(1);
            const double* v = ball.getVelocity();
            result.fastestBall =
                std::max(result.fastestBall, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));

            // The table's placement after the step.
            table.update(cards);
        }
        return result;
    }
};

TEST_P(TablePlayTest, RestingFlippersKeepNoSpeedAndTheBallStaysPlayable) {
    const PlayCase& c = GetParam();
    // 3000 passes: 30 s of simulated time, 100 s of play at 30 frames a second.
    const PlayResult r = play(3000, c.keyEvery);
    std::cout << c.name << ": " << r.lost << " balls lost, fastest ball " << r.fastestBall
              << " m/s, fastest resting paddle " << r.fastestPaddle << " rad/s\n";
    // A paddle set back to rest has no spin left to hand to the ball.
    EXPECT_EQ(r.fastestPaddle, 0.0) << c.name;
    // Dropped from the top of the table a ball reaches about 1.8 m/s; a stroke
    // may throw it a few times faster, never tens of metres a second.
    EXPECT_LT(r.fastestBall, 10.0) << c.name;
    // At most one ball lost every 100 passes (one a second of simulated time);
    // with paddles that keep their spin nearly every pass loses one.
    EXPECT_LE(r.lost, 30) << c.name;
    EXPECT_GT(r.fastestBall, 0.5) << c.name;  // the ball did play
}

INSTANTIATE_TEST_SUITE_P(KeyRates, TablePlayTest,
                         ::testing::Values(PlayCase{"no_presses", 0}, PlayCase{"every_50", 50},
                                           PlayCase{"every_10", 10}, PlayCase{"every_5", 5}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex
