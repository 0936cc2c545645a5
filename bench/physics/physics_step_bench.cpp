// Time of one PhysicsWorld::step in Game mode on the full table (frame, two
// flippers, three bumpers, ball, two side boxes) with the ball rolling, and
// of one whole pass of the pieces' per-frame work around it.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <memory>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"

namespace {

using namespace quorvex;

struct Table {
    PhysicsWorld world;
    std::unique_ptr<TableFrame> frame;
    std::unique_ptr<Flipper> left, right;
    std::unique_ptr<Bumper> bumpers[3];
    std::unique_ptr<Ball> ball;
    std::unique_ptr<SideBox> leftBox, rightBox;

    Table() {
        frame = std::make_unique<TableFrame>(&world);
        left = std::make_unique<Flipper>(&world, -0.04f, -0.065f, 0.01f);
        right = std::make_unique<Flipper>(&world, 0.04f, -0.065f, 0.01f);
        for (auto& b : bumpers) {
            b = std::make_unique<Bumper>(&world);
        }
        bumpers[0]->setPosition(-0.03f, 0.05f, 0.02f);
        bumpers[1]->setPosition(0.03f, 0.03f, 0.02f);
        bumpers[2]->setPosition(0.03f, 0.0f, 0.02f);
        ball = std::make_unique<Ball>(&world);
        leftBox = std::make_unique<SideBox>(&world, -0.08f, -0.065f, 0.01f);
        rightBox = std::make_unique<SideBox>(&world, 0.08f, -0.065f, 0.01f);
    }

    // Keeps the ball rolling on the table: put back up the table when lost.
    void keepBallInPlay() {
        ball->syncFromBody();
        if (!ball->isOnTable()) {
            ball->setPosition(0.005, 0.05f, 0.02f);
        }
    }

    void placePieces() {
        left->setRest(-0.7f);
        right->setRest(0.7f);
        left->setPosition(-0.04, -0.065, 0.01);
        right->setPosition(0.04, -0.065, 0.01);
        left->syncFromBody();
        right->syncFromBody();
        for (auto& b : bumpers) {
            b->syncFromBody();
        }
        leftBox->setPosition(-0.08f, -0.045f, 0.01f);
        rightBox->setPosition(0.08f, -0.045f, 0.01f);
        leftBox->setRotationZ(0.9f);
        rightBox->setRotationZ(-0.9f);
        leftBox->syncFromBody();
        rightBox->syncFromBody();
    }
};

void BM_StepFullTable(benchmark::State& state) {
    Table table;
    for (int i = 0; i < 20; ++i) {  // the ball is under way
        table.world.step(1);
        table.keepBallInPlay();
    }
    for (auto _ : state) {
        table.world.step(1);
        state.PauseTiming();
        table.keepBallInPlay();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepFullTable);

void BM_PassOfPiecesAndStep(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.placePieces();
        table.world.step(1);
        table.keepBallInPlay();
    }
}
BENCHMARK(BM_PassOfPiecesAndStep);

}  // namespace

BENCHMARK_MAIN();
