// The table pieces without any display: their physical model (shape, mass,
// gravity, hinge), placement and turns, and short scenarios of their motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_object.h"

namespace quorvex {
namespace {

// ---- Any piece ---------------------------------------------------------------

struct PlaceCase {
    double x, y, z;
};

class PlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacementTest, SetPositionThenReadAndPutOnTheFloorKeepsSinglePrecision) {
    const PlaceCase& c = GetParam();
    PhysicsWorld world;
    TableObject piece(&world);
    piece.setPosition(c.x, c.y, c.z);
    // The remembered position in floats, the body at the full doubles.
    EXPECT_EQ(piece.getPosition()[0], static_cast<float>(c.x));
    EXPECT_EQ(piece.getPosition()[1], static_cast<float>(c.y));
    EXPECT_EQ(piece.getPosition()[2], static_cast<float>(c.z));
    EXPECT_EQ(piece.getBodyPosition()[0], c.x);
    EXPECT_EQ(piece.getBodyPosition()[1], c.y);
    EXPECT_EQ(piece.getBodyPosition()[2], c.z);

    piece.setVelocity(0.5, -0.25, 1.0);
    piece.readPoseFromBody();
    EXPECT_EQ(piece.getPosition()[2], 0.0f);
    EXPECT_EQ(piece.getBodyPosition()[2], c.z) << "reading leaves the body where it is";
    piece.putBodyOnFloor();
    // The body is pulled onto z = 0 with x and y rounded to floats.
    EXPECT_EQ(piece.getBodyPosition()[0], static_cast<double>(static_cast<float>(c.x)));
    EXPECT_EQ(piece.getBodyPosition()[1], static_cast<double>(static_cast<float>(c.y)));
    EXPECT_EQ(piece.getBodyPosition()[2], 0.0);
    // Velocities are left alone.
    EXPECT_EQ(piece.getVelocity()[2], 1.0);
    // The rotation is copied whole (identity here).
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(piece.getRotation()[i], identity[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PlacementTest,
                         ::testing::Values(PlaceCase{0.01, 0.05, 0.02},  // the ball's start
                                           PlaceCase{-0.03, 0.05, 0.02}, PlaceCase{0.1, -0.1, 0.0},
                                           PlaceCase{1.0 / 3.0, -2.0 / 7.0, -0.5}));

TEST(TableObjectTest, PlainPieceHasNoGravityNoShapeAndIgnoresATurn) {
    PhysicsWorld world;
    ::testing::internal::CaptureStdout();
    TableObject piece(&world);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "pieces print nothing";
    EXPECT_FALSE(piece.hasGravity());
    EXPECT_EQ(piece.getShape(), PieceShape::None);
    double size[3] = {1, 1, 1};
    piece.getShapeSize(size);
    EXPECT_EQ(size[0] + size[1] + size[2], 0.0);
    // Without a geometry a turn is ignored rather than handed to ODE.
    piece.setRotationZ(1.0f);
    EXPECT_EQ(piece.getBodyRotation()[0], 1.0);
}

TEST(TableObjectTest, StopMotionKeepsThePlaceAndDropsAllSpeed) {
    PhysicsWorld world;
    Flipper flipper(&world, 0.04f, -0.065f, 0.01f);
    flipper.addForce(0, 0.2, 0);
    flipper.setVelocity(1, 2, 3);
    world.step(1);
    ASSERT_GT(std::fabs(flipper.getAngularVelocity()[2]), 1.0);  // it swings
    const double x = flipper.getBodyPosition()[0];
    flipper.stopMotion();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flipper.getVelocity()[i], 0.0) << i;
        EXPECT_EQ(flipper.getAngularVelocity()[i], 0.0) << i;
    }
    EXPECT_EQ(flipper.getBodyPosition()[0], x);
}

// ---- The pieces' shapes -----------------------------------------------------------

struct ShapeCase {
    const char* name;
    PieceShape shape;
    double size[3];  // as getShapeSize reports it
    double mass;     // kg
    bool gravity;
};

const double kBallR = static_cast<double>(0.008f);
const double kCapR = static_cast<double>(0.01f);
const ShapeCase kShapes[] = {
    {"ball",
     PieceShape::Sphere,
     {kBallR, 0, 0},
     3.0 * 4.0 / 3.0 * M_PI* kBallR* kBallR* kBallR,
     true},
    {"flipper",
     PieceShape::Box,
     {static_cast<double>(0.08f), static_cast<double>(0.01f), static_cast<double>(0.01f)},
     70.0 * 0.08 * 0.01 * 0.01,
     false},
    {"bumper",
     PieceShape::Capsule,
     {kCapR, kCapR, 0},
     7.0 * (M_PI * kCapR * kCapR * kCapR + 4.0 / 3.0 * M_PI * kCapR * kCapR * kCapR),
     false},
    {"side box",
     PieceShape::Box,
     {static_cast<double>(0.02f), static_cast<double>(0.08f), static_cast<double>(0.05f)},
     7.0 * 0.02 * 0.08 * 0.05,
     false},
};

TEST(PieceShapeTest, EachPieceHasItsShapeMassAndGravity) {
    PhysicsWorld world;
    ::testing::internal::CaptureStdout();
    Ball ball(&world);
    Flipper flipper(&world, -0.04f, -0.065f, 0.01f);
    Bumper bumper(&world);
    SideBox box(&world, -0.08f, -0.065f, 0.01f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "pieces print nothing";
    const TableObject* pieces[] = {&ball, &flipper, &bumper, &box};
    for (int i = 0; i < 4; ++i) {
        const ShapeCase& c = kShapes[i];
        const TableObject& piece = *pieces[i];
        EXPECT_EQ(piece.getShape(), c.shape) << c.name;
        double size[3];
        piece.getShapeSize(size);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(size[k], c.size[k]) << c.name << " size " << k;
        }
        // Relative: the sizes come in single precision.
        EXPECT_NEAR(piece.getMass(), c.mass, c.mass * 1e-7) << c.name;
        EXPECT_EQ(piece.hasGravity(), c.gravity) << c.name;
    }
    EXPECT_TRUE(world.hasBall());
}

// ---- Ball ----------------------------------------------------------------------

TEST(BallTest, StartsAtItsPlaceOnTheTable) {
    PhysicsWorld world;
    EXPECT_FALSE(world.hasBall());
    Ball ball(&world);
    EXPECT_TRUE(world.hasBall());
    EXPECT_EQ(ball.getRadius(), static_cast<double>(0.008f));
    EXPECT_EQ(ball.getBodyPosition()[0], static_cast<double>(0.01f));
    EXPECT_EQ(ball.getBodyPosition()[1], static_cast<double>(0.05f));
    EXPECT_EQ(ball.getBodyPosition()[2], static_cast<double>(0.02f));
    EXPECT_TRUE(ball.isOnTable());
}

struct OnTableCase {
    float y;
    bool onTable;
};

class BallOnTableTest : public ::testing::TestWithParam<OnTableCase> {};

TEST_P(BallOnTableTest, LostOnlyBelowTheLimit) {
    PhysicsWorld world;
    Ball ball(&world);
    ball.setPosition(0, GetParam().y, 0);
    EXPECT_EQ(ball.isOnTable(), GetParam().onTable) << "y = " << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BallOnTableTest,
    ::testing::Values(OnTableCase{0.05f, true}, OnTableCase{-0.09f, true},
                      OnTableCase{-0.0900001f, false}, OnTableCase{-0.5f, false},
                      OnTableCase{std::numeric_limits<float>::quiet_NaN(), true}));

TEST(BallTest, IsOnTableReadsTheRememberedPosition) {
    PhysicsWorld world;
    Ball ball(&world);
    // One step at 14 m/s down the table takes the body past the limit.
    ball.setVelocity(0, -14, 0);
    world.step(1);
    ASSERT_LT(ball.getBodyPosition()[1], -0.09);
    EXPECT_TRUE(ball.isOnTable());  // not read yet
    ball.readPoseFromBody();
    ball.putBodyOnFloor();
    EXPECT_FALSE(ball.isOnTable());
    EXPECT_EQ(ball.getBodyPosition()[2], 0.0);  // pulled onto the floor
}

TEST(BallTest, RollsDownToTheFlippersWithNothingInTheWay) {
    PhysicsWorld world;
    Ball ball(&world);
    int steps = 0;
    double lowestY = 1;
    // Stepped, read and put back on the floor as the game does it, for up to 1 s.
    while (ball.isOnTable() && steps < 100) {
        world.step(1);
        ball.readPoseFromBody();
        ball.putBodyOnFloor();
        lowestY = std::min(lowestY, ball.getBodyPosition()[1]);
        EXPECT_EQ(ball.getBodyPosition()[2], 0.0);
        ++steps;
    }
    EXPECT_FALSE(ball.isOnTable());
    EXPECT_LT(lowestY, -0.09);
    // Rolling from y = 0.05 at 8 m/s^2: about 0.2 s.
    EXPECT_GT(steps, 10);
    EXPECT_LT(steps, 40);
}

// ---- Flipper ---------------------------------------------------------------------

struct AnchorCase {
    float x;
    double anchorX;
};

class FlipperAnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(FlipperAnchorTest, HingeAtTheOuterEndWithItsStops) {
    const AnchorCase& c = GetParam();
    PhysicsWorld world;
    Flipper flipper(&world, c.x, -0.065f, 0.01f);
    double anchor[3];
    flipper.getHingeAnchor(anchor);
    EXPECT_NEAR(anchor[0], c.anchorX, 1e-9) << "x = " << c.x;
    EXPECT_EQ(anchor[1], static_cast<double>(-0.065f));
    EXPECT_EQ(anchor[2], static_cast<double>(0.01f));
    double axis[3];
    flipper.getHingeAxis(axis);
    EXPECT_EQ(axis[2], 1.0);
    EXPECT_EQ(flipper.getLowStop(), -0.4);
    EXPECT_EQ(flipper.getHighStop(), 0.7);
    EXPECT_EQ(flipper.getStopBounce(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sides, FlipperAnchorTest,
                         ::testing::Values(AnchorCase{-0.04f, static_cast<double>(-0.04f) - 0.04},
                                           AnchorCase{0.04f, static_cast<double>(0.04f) + 0.04},
                                           AnchorCase{0.0f, -0.04}));

TEST(FlipperTest, ReadingThePoseKeepsTheBodyWhereItIs) {
    PhysicsWorld world;
    Flipper flipper(&world, -0.04f, -0.065f, 0.01f);
    flipper.readPoseFromBody();
    EXPECT_EQ(flipper.getPosition()[0], -0.04f);
    EXPECT_EQ(flipper.getPosition()[2], 0.0f);
    EXPECT_EQ(flipper.getBodyPosition()[2], static_cast<double>(0.01f));
}

TEST(FlipperTest, TwoForcesBeforeAStepAddUp) {
    PhysicsWorld world;
    Flipper once(&world, -0.04f, -0.065f, 0.01f);
    Flipper twice(&world, 0.04f, -0.065f, 0.01f);
    once.addForce(0, 0.2, 0);
    twice.addForce(0, 0.1, 0);
    twice.addForce(0.05, 0.1, -0.01);
    EXPECT_EQ(once.getForce()[1], 0.2);
    EXPECT_EQ(twice.getForce()[0], 0.05);
    EXPECT_EQ(twice.getForce()[1], 0.2);
    EXPECT_EQ(twice.getForce()[2], -0.01);
}

// The stops act on the body's turn about +z from its start (ODE's own hinge
// angle has the opposite sign for a hinge whose body sits in its second
// slot), so the turn is read from the body's rotation.
double turnAboutZ(const TableObject& piece) {
    const double* r = piece.getBodyRotation();
    return std::atan2(r[4], r[0]);
}

struct SwingCase {
    const char* name;
    float x;
    double stop;  // the stop a push up the table drives it against
};

class FlipperSwingTest : public ::testing::TestWithParam<SwingCase> {};

TEST_P(FlipperSwingTest, KeyPushSwingsItAboutTheHingeAndTheStopsHoldIt) {
    const SwingCase& c = GetParam();
    PhysicsWorld world;
    Flipper flipper(&world, c.x, -0.065f, 0.01f);
    EXPECT_NEAR(turnAboutZ(flipper), 0.0, 1e-12) << c.name << ": unturned at first";
    double anchor[3];
    flipper.getHingeAnchor(anchor);
    flipper.addForce(0, 0.2, 0);  // one key press
    world.step(1);
    EXPECT_GT(turnAboutZ(flipper) * c.stop, 0.2) << c.name << ": swings up the table";
    // The push is far too strong for one step; the stop throws the paddle back
    // and from then on keeps it inside the range.
    for (int i = 1; i < 150; ++i) {
        world.step(1);
        if (i >= 30) {
            EXPECT_GE(turnAboutZ(flipper), -0.4 - 0.1) << c.name << " step " << i;
            EXPECT_LE(turnAboutZ(flipper), 0.7 + 0.1) << c.name << " step " << i;
        }
    }
    // It turned about the hinge: the centre is still 0.04 from it, at its height.
    const double* p = flipper.getBodyPosition();
    EXPECT_NEAR(std::hypot(p[0] - anchor[0], p[1] - anchor[1]), 0.04, 1e-3) << c.name;
    EXPECT_NEAR(p[2], anchor[2], 1e-3) << c.name;
}

TEST_P(FlipperSwingTest, HeldPushRestsAgainstTheStop) {
    const SwingCase& c = GetParam();
    PhysicsWorld world;
    Flipper flipper(&world, c.x, -0.065f, 0.01f);
    // The stops are soft: the pressed paddle sags past its stop now and then
    // and is eased back, but it stays by the stop on average and never swings
    // back towards the other one.
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < 300; ++i) {
        flipper.addForce(0, 0.1, 0);  // a covered button card, every pass
        world.step(1);
        if (i >= 100) {
            EXPECT_GT((c.stop > 0 ? 1 : -1) * turnAboutZ(flipper), std::fabs(c.stop) - 0.05)
                << c.name << " step " << i;
            sum += turnAboutZ(flipper);
            ++counted;
        }
    }
    EXPECT_NEAR(sum / counted, c.stop, 0.1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sides, FlipperSwingTest,
                         ::testing::Values(SwingCase{"left", -0.04f, 0.7},
                                           SwingCase{"right", 0.04f, -0.4}),
                         [](const ::testing::TestParamInfo<SwingCase>& info) {
                             return std::string(info.param.name);
                         });

struct RestCase {
    const char* name;
    float x;
    float angle;
};

class FlipperRestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(FlipperRestTest, SetBackEveryPassItStaysAtRest) {
    const RestCase& c = GetParam();
    PhysicsWorld world;
    Flipper flipper(&world, c.x, -0.065f, 0.01f);
    // The game's passes: set back, step, centre put back and its pose read.
    // Turned about its centre the paddle strains its hinge and gives a little
    // in each step, the same little in every pass: nothing builds up.
    double firstDrift = 0;
    for (int i = 0; i < 100; ++i) {
        flipper.setRest(c.angle);
        EXPECT_EQ(flipper.getAngularVelocity()[2], 0.0);
        world.step(1);
        flipper.setPosition(c.x, -0.065, 0.01);
        flipper.readPoseFromBody();
        const float* r = flipper.getRotation();
        const double drift = std::atan2(r[4], r[0]) - c.angle;
        if (i == 0) {
            firstDrift = drift;
        }
        EXPECT_LT(std::fabs(drift), 0.15) << c.name << " pass " << i;
        EXPECT_NEAR(drift, firstDrift, 1e-3) << c.name << " pass " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, FlipperRestTest,
                         ::testing::Values(RestCase{"left_rest", -0.04f, -0.7f},
                                           RestCase{"right_rest", 0.04f, 0.7f},
                                           RestCase{"left_inside_stops", -0.04f, 0.3f},
                                           RestCase{"unturned", 0.04f, 0.0f}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FlipperTest, SetRestTurnsToTheAngleAndTakesOutAllSpeed) {
    PhysicsWorld world;
    Flipper flipper(&world, 0.04f, -0.065f, 0.01f);
    flipper.addForce(0, 0.2, 0);
    world.step(1);
    ASSERT_GT(std::fabs(flipper.getAngularVelocity()[2]), 1.0);  // it swings
    flipper.setRest(0.7f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flipper.getAngularVelocity()[i], 0.0) << i;
        EXPECT_EQ(flipper.getVelocity()[i], 0.0) << i;
    }
    const double* r = flipper.getBodyRotation();
    EXPECT_NEAR(r[0], std::cos(0.7), 1e-6);
    EXPECT_NEAR(r[4], std::sin(0.7), 1e-6);
}

// ---- Fixed pieces --------------------------------------------------------------------

TEST(SideBoxTest, PlacedAndTurnedAboutZ) {
    PhysicsWorld world;
    SideBox box(&world, -0.08f, -0.065f, 0.01f);
    EXPECT_EQ(box.getBodyPosition()[0], static_cast<double>(-0.08f));
    EXPECT_EQ(box.getBodyPosition()[1], static_cast<double>(-0.065f));
    EXPECT_EQ(box.getBodyPosition()[2], static_cast<double>(0.01f));
    // Turns by its geometry, about z: 0 gives the identity.
    for (float angle : {0.0f, 0.9f, -0.9f}) {
        box.setRotationZ(angle);
        const double* r = box.getBodyRotation();
        const double c = std::cos(static_cast<double>(angle));
        const double s = std::sin(static_cast<double>(angle));
        EXPECT_NEAR(r[0], c, 1e-12) << angle;
        EXPECT_NEAR(r[1], -s, 1e-12) << angle;
        EXPECT_NEAR(r[4], s, 1e-12) << angle;
        EXPECT_NEAR(r[5], c, 1e-12) << angle;
        EXPECT_NEAR(r[10], 1.0, 1e-12) << angle;
    }
}

}  // namespace
}  // namespace quorvex
