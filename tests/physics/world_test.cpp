// The physics world without any table piece: planes, gravity, the collision
// rules of each kind of pair, bounces, the ball's contacts reported after
// each step and the Menu/Game step. White-box: shapes are made through the
// world's ODE objects (physics/internal/ode_world.h).
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/internal/ode_world.h"
#include "physics/physics_world.h"

namespace quorvex {
namespace {

enum class Shape { Ball, Box, Capsule, Floor };

const char* shapeName(Shape s) {
    switch (s) {
        case Shape::Ball:
            return "ball";
        case Shape::Box:
            return "box";
        case Shape::Capsule:
            return "capsule";
        case Shape::Floor:
            return "floor";
    }
    return "?";
}

// The world's plane a*x + b*y + c*z = d with the given normal.
dGeomID findPlane(PhysicsWorld& world, double a, double b, double c) {
    for (int i = 0; i < PhysicsWorld::kPlaneCount; ++i) {
        double p[4];
        world.getPlaneParams(i, p);
        if (p[0] == a && p[1] == b && p[2] == c) {
            return world.ode().planes[i];
        }
    }
    return nullptr;
}

// A body with gravity off carrying one geometry of the given shape, centred
// at (x, y, z). The floor is the world's own plane. Ball: radius 0.008, the
// world's ball. Box: a flipper's 0.08 x 0.01 x 0.01. Capsule: a bumper's.
dGeomID makeShape(PhysicsWorld& world, Shape shape, double x, double y, double z) {
    OdeWorld& ode = world.ode();
    dGeomID g = nullptr;
    dMass m;
    switch (shape) {
        case Shape::Floor:
            return findPlane(world, 0, 0, 1);
        case Shape::Ball:
            g = ode.createSphere(0.008f);
            ode.ballGeom = g;
            dMassSetSphere(&m, 3.0, 0.008);
            break;
        case Shape::Box:
            g = ode.createBox(0.08f, 0.01f, 0.01f, PieceKind::Flipper);
            dMassSetBox(&m, 70.0, 0.08, 0.01, 0.01);
            break;
        case Shape::Capsule:
            g = ode.createCapsule(0.01f, 0.01f);
            dMassSetCapsule(&m, 7.0, 1, 0.01, 0.01);
            break;
    }
    dBodyID b = ode.createBody();
    dBodySetGravityMode(b, 0);
    dBodySetMass(b, &m);
    dGeomSetBody(g, b);
    dBodySetPosition(b, x, y, z);
    return g;
}

// How many of the ball's contacts were with a bumper.
int bumperContacts(const std::vector<BallContact>& contacts) {
    return static_cast<int>(
        std::count(contacts.begin(), contacts.end(), BallContact{PieceKind::Bumper}));
}

int contactJoints(dGeomID g) {
    dBodyID b = dGeomGetBody(g);
    if (!b) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < dBodyGetNumJoints(b); ++i) {
        if (dJointGetType(dBodyGetJoint(b, i)) == dJointTypeContact) {
            ++n;
        }
    }
    return n;
}

TEST(PhysicsWorldTest, PlanesGravityAndCfmAreAsBuilt) {
    PhysicsWorld world;
    const double w1 = static_cast<double>(-0.1f);
    const double w2 = static_cast<double>(-0.2f);
    // In creation order: floor, lid, far, right, left, near, two slants.
    const double expected[8][4] = {
        {0, 0, 1, 0},
        {0, 0, -1, w2},
        {0, -1, 0, w1},
        {-1, 0, 0, w1},
        {1, 0, 0, w1},
        {0, 1, 0, w1},
        {0.764842187, 0.644217687, 0, -0.076321},
        {-0.764842187, 0.644217687, 0, -0.076321},
    };
    ASSERT_EQ(PhysicsWorld::kPlaneCount, 8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(dGeomGetClass(world.ode().planes[i]), dPlaneClass) << "plane " << i;
        double p[4];
        world.getPlaneParams(i, p);
        for (int k = 0; k < 4; ++k) {
            if (i < 6) {
                // Axis-aligned: the widened single-precision distances exactly.
                EXPECT_EQ(p[k], expected[i][k]) << "plane " << i << " coefficient " << k;
            } else {
                // ODE renormalises the slanted normals (unit length to 1e-9).
                EXPECT_NEAR(p[k], expected[i][k], 1e-8) << "plane " << i << " coefficient " << k;
            }
        }
    }

    double g[3];
    world.getGravity(g);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_EQ(g[1], -8.0);
    EXPECT_EQ(g[2], -6.0);
    EXPECT_DOUBLE_EQ(world.getCfm(), 1e-5);
    EXPECT_TRUE(world.ballContacts().empty());
}

TEST(PhysicsWorldTest, WorldsCanFollowAndOverlapEachOther) {
    // ODE is initialised by the first live world and closed by the last.
    for (int round = 0; round < 2; ++round) {
        auto first = std::make_unique<PhysicsWorld>();
        auto second = std::make_unique<PhysicsWorld>();
        first.reset();
        dGeomID ball = makeShape(*second, Shape::Ball, 0, 0, 0.1);
        dBodySetGravityMode(dGeomGetBody(ball), 1);
        second->step(1);
        EXPECT_LT(dBodyGetPosition(dGeomGetBody(ball))[2], 0.1) << "round " << round;
    }
}

// One candidate pair handed to the collision rules directly.
struct PairCase {
    Shape first, second;
    bool contacts;                    // contact joints are made
    std::vector<PieceKind> reported;  // the ball's contacts reported (partners)
};

class PairRulesTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRulesTest, FilterSurfaceAndReportedContact) {
    const PairCase& c = GetParam();
    PhysicsWorld world;
    // Both shapes overlap each other and the floor.
    dGeomID a = makeShape(world, c.first, 0, 0, 0.004);
    dGeomID b = makeShape(world, c.second, 0.005, 0, 0.004);
    world.ode().handleCollision(a, b);
    const int made = std::max(contactJoints(a), contactJoints(b));
    if (c.contacts) {
        EXPECT_GT(made, 0);
    } else {
        EXPECT_EQ(made, 0);
    }
    std::vector<PieceKind> reported;
    for (const BallContact& contact : world.ballContacts()) {
        reported.push_back(contact.partner);
    }
    EXPECT_EQ(reported, c.reported);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairRulesTest,
                         ::testing::Values(
                             // Ball pairs always interact and report the partner's kind.
                             PairCase{Shape::Ball, Shape::Capsule, true, {PieceKind::Bumper}},
                             PairCase{Shape::Capsule, Shape::Ball, true, {PieceKind::Bumper}},
                             PairCase{Shape::Ball, Shape::Box, true, {PieceKind::Flipper}},
                             PairCase{Shape::Floor, Shape::Ball, true, {PieceKind::Wall}},
                             // A bumper interacts with anything; without the ball
                             // nothing is reported.
                             PairCase{Shape::Capsule, Shape::Box, true, {}},
                             PairCase{Shape::Floor, Shape::Capsule, true, {}},
                             // Boxes against planes or boxes pass through one another.
                             PairCase{Shape::Box, Shape::Floor, false, {}},
                             PairCase{Shape::Floor, Shape::Box, false, {}},
                             PairCase{Shape::Box, Shape::Box, false, {}}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return std::string(shapeName(info.param.first)) + "_" +
                                    shapeName(info.param.second);
                         });

enum class Join { None, Hinge, Fixed };

class JoinedPairTest : public ::testing::TestWithParam<Join> {};

TEST_P(JoinedPairTest, JoinedBodiesMakeNoContact) {
    PhysicsWorld world;
    dGeomID ball = makeShape(world, Shape::Ball, 0, 0, 0.05);
    dGeomID bumper = makeShape(world, Shape::Capsule, 0.01, 0, 0.05);
    dJointID joint = nullptr;
    if (GetParam() == Join::Hinge) {
        joint = world.ode().createHingeJoint();
    } else if (GetParam() == Join::Fixed) {
        joint = world.ode().createFixedJoint();
    }
    if (joint) {
        dJointAttach(joint, dGeomGetBody(ball), dGeomGetBody(bumper));
    }
    world.ode().handleCollision(ball, bumper);
    const bool joined = GetParam() != Join::None;
    EXPECT_EQ(contactJoints(ball) > 0, !joined);
    EXPECT_EQ(world.ballContacts().size(), joined ? 0u : 1u);
    EXPECT_EQ(bumperContacts(world.ballContacts()), joined ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Joints, JoinedPairTest,
                         ::testing::Values(Join::None, Join::Hinge, Join::Fixed));

TEST(PhysicsWorldTest, MenuStepsMoveNothingAndDropTheContacts) {
    PhysicsWorld world;
    // A falling, moving ball already sunk into the floor: contacts are found.
    dGeomID ballGeom = makeShape(world, Shape::Ball, 0.01, 0.02, 0.007);
    dBodyID ball = dGeomGetBody(ballGeom);
    dBodySetGravityMode(ball, 1);
    dBodySetLinearVel(ball, 0.1, 0.2, -0.3);
    world.collide();
    ASSERT_GT(contactJoints(ballGeom), 0);
    world.step(0);
    EXPECT_EQ(contactJoints(ballGeom), 0);

    for (int i = 0; i < 10; ++i) {
        world.step(0);
        EXPECT_EQ(contactJoints(ballGeom), 0) << "step " << i;
    }
    const dReal* p = dBodyGetPosition(ball);
    const dReal* v = dBodyGetLinearVel(ball);
    EXPECT_EQ(p[0], 0.01);
    EXPECT_EQ(p[1], 0.02);
    EXPECT_EQ(p[2], 0.007);
    EXPECT_EQ(v[0], 0.1);
    EXPECT_EQ(v[1], 0.2);
    EXPECT_EQ(v[2], -0.3);

    // The same world in Game mode moves it, and still leaves no contacts.
    world.step(1);
    EXPECT_NE(dBodyGetPosition(ball)[1], 0.02);
    EXPECT_EQ(contactJoints(ballGeom), 0);
}

class BallAgainstBumperTest : public ::testing::TestWithParam<int> {};

TEST_P(BallAgainstBumperTest, EveryStepReportsOneBumperContact) {
    const int mode = GetParam();
    PhysicsWorld world;
    dGeomID ball = makeShape(world, Shape::Ball, 0, 0, 0.05);
    // The bumper is pinned in place; in Game mode the ball presses against it.
    dGeomID bumper = world.ode().createCapsule(0.01f, 0.01f);
    dGeomSetPosition(bumper, 0.0175, 0, 0.05);
    dBodySetLinearVel(dGeomGetBody(ball), 0.001, 0, 0);
    const int steps = 6;
    for (int i = 0; i < steps; ++i) {
        world.step(mode);
        if (mode == 1) {
            // Held against it, as a ball trapped by a bumper card would be.
            dBodySetPosition(dGeomGetBody(ball), 0, 0, 0.05);
        }
        // Each step's list is its own: one bumper contact, not a running sum.
        EXPECT_EQ(bumperContacts(world.ballContacts()), 1) << "mode " << mode << " step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BallAgainstBumperTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Game" : "Menu");
                         });

TEST(PhysicsWorldTest, TheNextPassReplacesTheContacts) {
    PhysicsWorld world;
    dGeomID ball = makeShape(world, Shape::Ball, 0, 0, 0.05);
    dGeomID bumper = makeShape(world, Shape::Capsule, 0.015, 0, 0.05);
    world.ode().handleCollision(ball, bumper);
    nearCallback(nullptr, ball, bumper);  // no world: nothing happens
    EXPECT_EQ(bumperContacts(world.ballContacts()), 1);
    // Moved far from the bumper (and the lid's and floor's planes alone
    // remain its partners): the next pass reports no bumper.
    dBodySetPosition(dGeomGetBody(ball), 0.05, -0.05, 0.05);
    world.step(0);
    EXPECT_EQ(bumperContacts(world.ballContacts()), 0);
    EXPECT_FALSE(world.ballContacts().empty()) << "the planes are always candidates";
}

// A ball without gravity sent at 0.5 m/s straight into a fixed partner from a
// hair's breadth away; the bounce shows in its speed along the normal.
struct BounceCase {
    const char* name;
    Shape partner;
    double lowRatio, highRatio;  // outgoing / incoming normal speed
};

class BounceTest : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceTest, OutgoingSpeedFollowsTheSurface) {
    const BounceCase& c = GetParam();
    PhysicsWorld world;
    const double r = 0.008;
    const double gap = -1e-4;  // slight overlap: contact in the first step
    dGeomID ball = nullptr;
    int axis = 0;  // the normal: x for the bumper and the box, z for the floor
    if (c.partner == Shape::Capsule) {
        dGeomID bumper = world.ode().createCapsule(0.01f, 0.01f);  // static
        dGeomSetPosition(bumper, 0.03, 0, 0.05);
        ball = makeShape(world, Shape::Ball, 0.03 - 0.01 - r - gap, 0, 0.05);
    } else if (c.partner == Shape::Box) {
        dGeomID box = world.ode().createBox(0.02f, 0.08f, 0.05f, PieceKind::SideBox);  // static
        dGeomSetPosition(box, 0.03, 0, 0.05);
        ball = makeShape(world, Shape::Ball, 0.03 - 0.01 - r - gap, 0, 0.05);
    } else {
        ball = makeShape(world, Shape::Ball, 0, 0, r + gap);
        axis = 2;
    }
    const double incoming = 0.5;
    dBodyID body = dGeomGetBody(ball);
    dBodySetLinearVel(body, axis == 0 ? incoming : 0, 0, axis == 2 ? -incoming : 0);
    for (int i = 0; i < 3; ++i) {
        world.step(1);
    }
    const double out = dBodyGetLinearVel(body)[axis] * (axis == 0 ? 1 : -1);
    const double ratio = -out / incoming;
    EXPECT_GE(ratio, c.lowRatio) << c.name << " velocity " << out;
    EXPECT_LE(ratio, c.highRatio) << c.name << " velocity " << out;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, BounceTest,
                         ::testing::Values(BounceCase{"bumper", Shape::Capsule, 0.9, 1.05},
                                           BounceCase{"box", Shape::Box, 0.05, 0.15},
                                           BounceCase{"floor", Shape::Floor, -0.02, 0.02}),
                         [](const ::testing::TestParamInfo<BounceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvex
