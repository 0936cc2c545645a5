// The table as physics builds it: the pieces in their layout places, the
// ball's reset place from the injected generator, and the ball's contacts
// reported after each step exactly where the collision pass paired the ball
// with a piece (white-box: the bounding boxes are read from ODE).
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <map>
#include <string>
#include <vector>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/internal/ode_world.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table.h"

namespace quorvex {
namespace {

TEST(TableBuild, PiecesStandInTheirLayoutPlaces) {
    PhysicsWorld world;
    Table table(&world);
    // Places, widened from single precision.
    auto f = [](float v) { return static_cast<double>(v); };
    const double bumperAt[3][3] = {
        {f(-0.03f), f(0.05f), f(0.02f)}, {f(0.03f), f(0.03f), f(0.02f)}, {f(0.03f), 0, f(0.02f)}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(table.getBumper(i).getBodyPosition()[k], bumperAt[i][k]) << i << "," << k;
        }
    }
    double anchor[3];
    table.getLeftFlipper().getHingeAnchor(anchor);
    EXPECT_NEAR(anchor[0], -0.08, 1e-7);
    table.getRightFlipper().getHingeAnchor(anchor);
    EXPECT_NEAR(anchor[0], 0.08, 1e-7);
    EXPECT_EQ(table.getLeftSideBox().getBodyPosition()[0], f(-0.08f));
    EXPECT_EQ(table.getRightSideBox().getBodyPosition()[0], f(0.08f));
    EXPECT_EQ(table.getRightSideBox().getBodyPosition()[1], f(-0.065f));
    EXPECT_EQ(table.getBall().getBodyPosition()[1], f(0.05f));
    EXPECT_TRUE(world.hasBall());
}

// ---- The ball's reset place ---------------------------------------------------

TEST(TableRandom, TheBallGoesBackWhereTheInjectedNumbersSay) {
    PhysicsWorld world;
    // Each row: the number drawn, and the x it puts the ball at (0.01 times it).
    const struct {
        double drawn;
        double x;
    } rows[] = {
        {0.0, 0.0},        // the left end of the spread
        {0.5, 0.005},      // its middle
        {0.999, 0.00999},  // just inside its right end
        {0.25, 0.0025},    // the numbers are taken in turn, not reused
    };
    std::size_t next = 0;
    Table table(&world, [&] { return rows[next++].drawn; });
    for (const auto& row : rows) {
        table.getBall().setVelocity(0.3, -0.2, 0.1);
        table.putBallBack();
        const double* p = table.getBall().getBodyPosition();
        EXPECT_DOUBLE_EQ(p[0], row.x) << "drawn " << row.drawn;
        EXPECT_EQ(p[1], static_cast<double>(0.05f)) << "drawn " << row.drawn;
        EXPECT_EQ(p[2], static_cast<double>(0.02f)) << "drawn " << row.drawn;
        EXPECT_EQ(table.getBall().getVelocity()[0], 0.3) << "its speed stays";
    }
    EXPECT_EQ(next, std::size(rows)) << "one number a reset";
}

TEST(TableRandom, ByDefaultTheNumbersComeFromTheSolversGenerator) {
    // The game's recorded sessions depend on it: the reset places follow the
    // seed and the steps taken, as they always did.
    seedSolverRandom(77);
    const double first = drawSolverRandom();
    const double second = drawSolverRandom();
    ASSERT_NE(first, second);

    PhysicsWorld world;
    Table table(&world);
    seedSolverRandom(77);
    table.putBallBack();
    EXPECT_EQ(table.getBall().getBodyPosition()[0], first * 0.01);
    table.putBallBack();
    EXPECT_EQ(table.getBall().getBodyPosition()[0], second * 0.01);

    // A step draws from the same generator: the next reset differs from the
    // one without the step.
    seedSolverRandom(77);
    world.step(1);
    table.putBallBack();
    EXPECT_NE(table.getBall().getBodyPosition()[0], first * 0.01);
}

// ---- The ball's contacts, step by step --------------------------------------

bool boxesOverlap(const dReal a[6], const dReal b[6]) {
    for (int axis = 0; axis < 3; ++axis) {
        if (a[2 * axis] > b[2 * axis + 1] || a[2 * axis + 1] < b[2 * axis]) {
            return false;
        }
    }
    return true;
}

// The partners the collision pass must pair the ball with now: every piece
// whose bounding box overlaps the ball's (a plane's box is unbounded).
std::map<PieceKind, int> expectedPartners(const PhysicsWorld& world) {
    const OdeWorld& ode = world.ode();
    dReal ballBox[6];
    dGeomGetAABB(ode.ballGeom, ballBox);
    std::map<PieceKind, int> partners;
    for (int i = 0; i < dSpaceGetNumGeoms(ode.space); ++i) {
        dGeomID geom = dSpaceGetGeom(ode.space, i);
        dReal box[6];
        dGeomGetAABB(geom, box);
        if (geom != ode.ballGeom && boxesOverlap(ballBox, box)) {
            ++partners[pieceKindOf(geom)];
        }
    }
    return partners;
}

std::map<PieceKind, int> reportedPartners(const PhysicsWorld& world) {
    std::map<PieceKind, int> partners;
    for (const BallContact& contact : world.ballContacts()) {
        ++partners[contact.partner];
    }
    return partners;
}

struct DropCase {
    const char* name;
    double x, y;       // where the ball is let go, on the table (z: its start height)
    PieceKind target;  // the piece it comes to first
};

class BallContactTest : public ::testing::TestWithParam<DropCase> {};

// The table played as the game plays it (flippers at rest, one step, the
// table's placement), the ball let go just up the table from a piece: in
// every step the contacts reported are exactly the pieces whose boxes
// overlapped the ball's when the step began, no more, no fewer.
TEST_P(BallContactTest, ReportedInExactlyTheStepsWhereTheBoxesOverlap) {
    const DropCase& c = GetParam();
    PhysicsWorld world;
    Table table(&world);
    BumperCardPlaces cards;  // no card seen: the bumpers keep their start places
    table.getBall().setPosition(c.x, c.y, 0.02);
    int stepsWith = 0;
    int stepsWithout = 0;
    for (int step = 0; step < 60; ++step) {
        table.getLeftFlipper().setRest(-0.7f);
        table.getRightFlipper().setRest(0.7f);
        const std::map<PieceKind, int> expected = expectedPartners(world);
        world.step(1);
        EXPECT_EQ(reportedPartners(world), expected) << c.name << " step " << step;
        (expected.count(c.target) ? stepsWith : stepsWithout) += 1;
        table.update(cards);
    }
    // The drop did reach the piece, and not in every step.
    EXPECT_GT(stepsWith, 0) << c.name;
    EXPECT_GT(stepsWithout, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Drops, BallContactTest,
                         ::testing::Values(
                             // Bumper 2 stands at (0.03, 0.03): the ball rolls down onto it.
                             DropCase{"onto_bumper_2", 0.03, 0.06, PieceKind::Bumper},
                             // The left flipper at rest reaches from its hinge (-0.08, -0.065)
                             // up and inwards: the ball rolls down onto the paddle.
                             DropCase{"onto_left_flipper", -0.06, -0.02, PieceKind::Flipper}),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex
