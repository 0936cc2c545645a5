// Time of one PhysicsWorld::step in Game mode on the full table (two
// flippers, three bumpers, ball, two side boxes) with the ball rolling, and
// of one whole pass of the pieces' per-frame work around it.
#include <benchmark/benchmark.h>

#include <vector>

#include "physics/ball.h"
#include "physics/ball_contact.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/table.h"

namespace {

using namespace quorvex;

struct PlayedTable {
    PhysicsWorld world;
    Table table{&world, [] { return 0.5; }};  // reset at x = 0.005
    BumperCardPlaces cards;                   // none seen: the bumpers stay

    // Keeps the ball rolling on the table: put back up the table when lost.
    void keepBallInPlay() {
        Ball& ball = table.getBall();
        ball.readPoseFromBody();
        ball.putBodyOnFloor();
        if (!ball.isOnTable()) {
            table.putBallBack();
        }
    }

    void placePieces() {
        table.getLeftFlipper().setRest(-0.7f);
        table.getRightFlipper().setRest(0.7f);
        table.update(cards);
    }
};

void BM_StepFullTable(benchmark::State& state) {
    PlayedTable played;
    for (int i = 0; i < 20; ++i) {  // the ball is under way
        played.world.step(1);
        played.keepBallInPlay();
    }
    for (auto _ : state) {
        played.world.step(1);
        benchmark::DoNotOptimize(played.world.ballContacts().data());
        state.PauseTiming();
        played.keepBallInPlay();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepFullTable);

void BM_PassOfPiecesAndStep(benchmark::State& state) {
    PlayedTable played;
    for (auto _ : state) {
        played.placePieces();
        played.world.step(1);
        played.keepBallInPlay();
    }
}
BENCHMARK(BM_PassOfPiecesAndStep);

}  // namespace

BENCHMARK_MAIN();
