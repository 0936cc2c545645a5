// Pieces that make textures and display lists: their physical model, their
// loading messages, and short scenarios of the table's motion.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "bmp_writer.h"
#include "gl_window.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/table_frame.h"

namespace quorvex {
namespace {

using testing::GlWindow;

// Base of the suites below. Each test gets a new fixture object and so a world of its own, while
// the window behind GlWindow is shared. Pieces are locals of the test bodies, so they are
// destroyed before the fixture's world, to which they hold a pointer.
class GlPieceTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no piece tries to make
    // textures or display lists without a GL context.
    void SetUp() override { ASSERT_TRUE(GlWindow::ensureShared()); }
    PhysicsWorld world;
};

// ---- Loading messages -------------------------------------------------------

struct LoadCase {
    const char* name;
    // Whether a real bitmap is written before the piece is built; if not, the path names no file.
    bool present;
};

// GlPieceTest derives from plain Test, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class LoadingMessageTest : public GlPieceTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingMessageTest, MessageNamesTheFileAndTheTexture) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("quorvex_physics_load_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "piece.bmp").string();
    // A file left under the same name by an earlier run would turn the "missing" case into a
    // "present" one.
    fs::remove(path);
    if (GetParam().present) {
        testing::writePlainBmp(path, 8, 4, {200, 100, 50});
    }
    ::testing::internal::CaptureStdout();
    // Built between the start and the end of the capture, so the captured text is exactly what the
    // constructor prints.
    TableObject piece(path, &world);
    const std::string out = ::testing::internal::GetCapturedStdout();
    fs::remove_all(dir);

    if (GetParam().present) {
        // OpenGL never hands out 0 as a texture name, so 0 can stand for "not loaded", as the
        // other branch expects.
        EXPECT_NE(piece.getTextureId(), 0u);
        EXPECT_EQ(glIsTexture(piece.getTextureId()), GL_TRUE);
    } else {
        EXPECT_EQ(piece.getTextureId(), 0u);
    }
    // No line break: successive messages run together.
    EXPECT_EQ(out, "Loading " + path + " to textureID " + std::to_string(piece.getTextureId()));
    // A plain piece has gravity switched off whether or not its picture loaded; the ball is
    // expected to have it on.
    EXPECT_EQ(dBodyGetGravityMode(piece.getBody()), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadingMessageTest,
                         ::testing::Values(LoadCase{"present", true}, LoadCase{"missing", false}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the cases' names must keep to them.
                             return std::string(info.param.name);
                         });

TEST_F(GlPieceTest, PieceDestructorDeletesItsTexture) {
    namespace fs = std::filesystem;
    const std::string path =
        (fs::temp_directory_path() / ("quorvex_physics_del_" + std::to_string(::getpid()) + ".bmp"))
            .string();
    testing::writePlainBmp(path, 4, 4, {1, 2, 3});
    // Declared outside the block so that the name can still be asked about after the piece is
    // gone.
    GLuint id = 0;
    {
        ::testing::internal::CaptureStdout();
        TableObject piece(path, &world);
        ::testing::internal::GetCapturedStdout();
        id = piece.getTextureId();
        // Without this the last check would prove nothing: glIsTexture(0) is false in any case.
        ASSERT_NE(id, 0u);
    }
    fs::remove(path);
    EXPECT_EQ(glIsTexture(id), GL_FALSE);
}

// ---- Ball ----------------------------------------------------------------------

TEST_F(GlPieceTest, BallIsASphereWithGravityAtItsStart) {
    ::testing::internal::CaptureStdout();
    Ball ball("/nonexistent/ball.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    // The float constant is widened to double before comparing, because 0.008f and the double
    // 0.008 differ slightly and EXPECT_EQ allows no tolerance. The other exact comparisons with
    // float sizes and positions do the same.
    EXPECT_EQ(ball.getRadius(), static_cast<double>(0.008f));
    dGeomID g = ball.getGeom(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dGeomGetClass(g), dSphereClass);
    // Building the ball also registers its geometry with the world; the two must be the same
    // object.
    EXPECT_EQ(world.getBallGeom(), g);
    EXPECT_EQ(dGeomSphereGetRadius(g), static_cast<double>(0.008f));
    EXPECT_EQ(dBodyGetGravityMode(ball.getBody()), 1);
    dMass m;
    dBodyGetMass(ball.getBody(), &m);
    const double r = static_cast<double>(0.008f);
    // Density 3 times the sphere's volume: 4/3 * pi * 0.008^3 is about 2.14e-6, giving a mass of
    // about 6.4e-6.
    EXPECT_NEAR(m.mass, 3.0 * 4.0 / 3.0 * M_PI * r * r * r, 1e-15);
    EXPECT_EQ(ball.getBodyPosition()[0], static_cast<double>(0.01f));
    EXPECT_EQ(ball.getBodyPosition()[1], static_cast<double>(0.05f));
    EXPECT_EQ(ball.getBodyPosition()[2], static_cast<double>(0.02f));
    EXPECT_TRUE(ball.isOnTable());
    EXPECT_EQ(glIsList(ball.getDisplayList()), GL_TRUE);
}

struct OnTableCase {
    float y;
    bool onTable;
};

class BallOnTableTest : public GlPieceTest, public ::testing::WithParamInterface<OnTableCase> {};

TEST_P(BallOnTableTest, LostOnlyBelowTheLimit) {
    ::testing::internal::CaptureStdout();
    Ball ball("/nonexistent/ball.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    // No syncFromBody is needed here: setPosition also updates the remembered position that
    // isOnTable reads.
    ball.setPosition(0, GetParam().y, 0);
    EXPECT_EQ(ball.isOnTable(), GetParam().onTable) << "y = " << GetParam().y;
}

// The limit itself still counts as on the table: -0.09 passes and the slightly lower -0.0900001 is
// lost. NaN compares false with everything, so a ball with no valid y is not reported as lost.
INSTANTIATE_TEST_SUITE_P(
    Limits, BallOnTableTest,
    ::testing::Values(OnTableCase{0.05f, true}, OnTableCase{-0.09f, true},
                      OnTableCase{-0.0900001f, false}, OnTableCase{-0.5f, false},
                      OnTableCase{std::numeric_limits<float>::quiet_NaN(), true}));

TEST_F(GlPieceTest, BallIsOnTableReadsTheRememberedPosition) {
    ::testing::internal::CaptureStdout();
    Ball ball("/nonexistent/ball.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    // Moves the ODE body behind the piece's back, to a y below the -0.09 limit and a height above
    // the floor, so that the remembered copy is out of date until the next synchronisation.
    dBodySetPosition(ball.getBody(), 0, -0.095, 0.03);
    EXPECT_TRUE(ball.isOnTable());  // not synchronised yet
    ball.syncFromBody();
    EXPECT_FALSE(ball.isOnTable());
    EXPECT_EQ(ball.getBodyPosition()[2], 0.0);  // pulled onto the floor
}

TEST_F(GlPieceTest, StopMotionKeepsThePlaceAndDropsTheSpeed) {
    ::testing::internal::CaptureStdout();
    Ball ball("/nonexistent/ball.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    dBodySetLinearVel(ball.getBody(), 1, 2, 3);
    dBodySetAngularVel(ball.getBody(), 4, 5, 6);
    ball.stopMotion();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dBodyGetLinearVel(ball.getBody())[i], 0.0);
        EXPECT_EQ(dBodyGetAngularVel(ball.getBody())[i], 0.0);
    }
    // Only the speeds are cleared; the ball is still at its starting y.
    EXPECT_EQ(ball.getBodyPosition()[1], static_cast<double>(0.05f));
}

TEST_F(GlPieceTest, BallRollsDownToTheFlippersWithNothingInTheWay) {
    ::testing::internal::CaptureStdout();
    Ball ball("/nonexistent/ball.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    int steps = 0;
    // Starts above the ball's first y of 0.05, so the first reading already replaces it.
    double lowestY = 1;
    // Stepped and synchronised as the game does it, for up to 1 s.
    while (ball.isOnTable() && steps < 100) {
        world.step(1);
        // Has to follow each step: isOnTable reads the remembered position, and without this the
        // loop would run to its limit of 100 steps.
        ball.syncFromBody();
        lowestY = std::min(lowestY, ball.getBodyPosition()[1]);
        EXPECT_EQ(ball.getBodyPosition()[2], 0.0);
        ++steps;
    }
    EXPECT_FALSE(ball.isOnTable());
    EXPECT_LT(lowestY, -0.09);
    // Rolling from y = 0.05 at 8 m/s^2: about 0.2 s.
    EXPECT_GT(steps, 10);
    // With 100 steps to the second, one step is 10 ms. The way from 0.05 to -0.09 is 0.14 m, and
    // sqrt(2 * 0.14 / 8) is about 0.19 s or 19 steps, so the bounds of 10 and 40 leave about a
    // factor of two on both sides.
    EXPECT_LT(steps, 40);
}

// ---- Flipper ---------------------------------------------------------------------

struct AnchorCase {
    float x;
    // Expected x of the hinge: the centre moved half the paddle's length of 0.08 away from the
    // table's middle.
    double anchorX;
};

class FlipperAnchorTest : public GlPieceTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(FlipperAnchorTest, HingeAtTheOuterEndWithItsStops) {
    const AnchorCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, c.x, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    dJointID hinge = flipper.getHinge();
    dVector3 anchor;
    dJointGetHingeAnchor(hinge, anchor);
    EXPECT_NEAR(anchor[0], c.anchorX, 1e-9) << "x = " << c.x;
    EXPECT_EQ(anchor[1], static_cast<double>(-0.065f));
    EXPECT_EQ(anchor[2], static_cast<double>(0.01f));
    dVector3 axis;
    dJointGetHingeAxis(hinge, axis);
    EXPECT_EQ(axis[2], 1.0);
    // The stops are in radians, about -23 and +40 degrees, and are the same for both sides; the
    // sides differ in which stop a push up the table reaches.
    EXPECT_EQ(dJointGetHingeParam(hinge, dParamLoStop), -0.4);
    EXPECT_EQ(dJointGetHingeParam(hinge, dParamHiStop), 0.7);
    EXPECT_EQ(dJointGetHingeParam(hinge, dParamBounce), 0.0);
    EXPECT_EQ(dJointGetBody(hinge, 0), nullptr);  // the static environment
    EXPECT_EQ(dJointGetBody(hinge, 1), flipper.getBody());
    // The hinge takes the pose at construction as its zero, so the stops count from the unturned
    // paddle.
    EXPECT_NEAR(dJointGetHingeAngle(hinge), 0.0, 1e-12);

    dGeomID g = flipper.getGeom(0);
    ASSERT_NE(g, nullptr);
    dVector3 size;
    dGeomBoxGetLengths(g, size);
    EXPECT_EQ(size[0], static_cast<double>(0.08f));
    EXPECT_EQ(size[1], static_cast<double>(0.01f));
    EXPECT_EQ(size[2], static_cast<double>(0.01f));
    dMass m;
    dBodyGetMass(flipper.getBody(), &m);
    // Density 70 times the box volume of 8e-6 gives 5.6e-4.
    EXPECT_NEAR(m.mass, 70.0 * 0.08 * 0.01 * 0.01, 1e-9);
    EXPECT_EQ(dBodyGetGravityMode(flipper.getBody()), 0);
    EXPECT_EQ(glIsList(flipper.getDisplayList()), GL_TRUE);
}

// The sign of x picks the outer end: -0.04 puts the hinge at -0.08 and 0.04 puts it at 0.08. A
// paddle at exactly 0 is treated as a left one, with its hinge at -0.04.
INSTANTIATE_TEST_SUITE_P(Sides, FlipperAnchorTest,
                         ::testing::Values(AnchorCase{-0.04f, static_cast<double>(-0.04f) - 0.04},
                                           AnchorCase{0.04f, static_cast<double>(0.04f) + 0.04},
                                           AnchorCase{0.0f, -0.04}));

TEST_F(GlPieceTest, FlipperSyncKeepsTheBodyWhereItIs) {
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, -0.04f, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    flipper.syncFromBody();
    EXPECT_EQ(flipper.getPosition()[0], -0.04f);
    // The remembered height is put on the floor while the body keeps its 0.01. The ball differs:
    // its synchronisation sets the body's own height to 0. Lowering this body would pull it off
    // its hinge.
    EXPECT_EQ(flipper.getPosition()[2], 0.0f);
    EXPECT_EQ(flipper.getBodyPosition()[2], static_cast<double>(0.01f));
}

TEST_F(GlPieceTest, TwoForcesBeforeAStepAddUp) {
    ::testing::internal::CaptureStdout();
    Flipper once("/nonexistent/panel.bmp", &world, -0.04f, -0.065f, 0.01f);
    Flipper twice("/nonexistent/panel.bmp", &world, 0.04f, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    // Nothing is stepped in this test, since ODE clears a body's accumulated force at the end of a
    // step. A call that replaced the force instead of adding to it would leave 0.1 in y on the
    // second flipper.
    once.addForce(0, 0.2, 0);
    twice.addForce(0, 0.1, 0);
    twice.addForce(0.05, 0.1, -0.01);
    EXPECT_EQ(dBodyGetForce(once.getBody())[1], 0.2);
    EXPECT_EQ(dBodyGetForce(twice.getBody())[0], 0.05);
    EXPECT_EQ(dBodyGetForce(twice.getBody())[1], 0.2);
    EXPECT_EQ(dBodyGetForce(twice.getBody())[2], -0.01);
}

// The stops act on the body's turn about +z from its start (ODE's own
// dJointGetHingeAngle reports the opposite sign for a hinge whose body sits in
// its second slot), so the turn is read from the body's rotation.
double turnAboutZ(const TableObject& piece) {
    // ODE stores a rotation as three rows of four values, so r[0] and r[4] are the first column:
    // the cosine and sine of a turn about z.
    const dReal* r = piece.getBodyRotation();
    return std::atan2(r[4], r[0]);
}

struct SwingCase {
    const char* name;
    float x;
    // A push along +y acts at the centre, 0.04 inside the hinge. On the left that is to the
    // hinge's right and turns the paddle positively, towards 0.7; on the right the lever is
    // reversed and it turns towards -0.4.
    double stop;  // the stop a push up the table drives it against
};

class FlipperSwingTest : public GlPieceTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(FlipperSwingTest, KeyPushSwingsItAboutTheHingeAndTheStopsHoldIt) {
    const SwingCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, c.x, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    dVector3 anchor;
    dJointGetHingeAnchor(flipper.getHinge(), anchor);
    flipper.addForce(0, 0.2, 0);  // one key press
    world.step(1);
    // Multiplying by the stop removes the side's sign. The left paddle must have turned by more
    // than 0.2 / 0.7, about 0.29, and the right one by more than 0.2 / 0.4 = 0.5, which is already
    // past its stop.
    EXPECT_GT(turnAboutZ(flipper) * c.stop, 0.2) << c.name << ": swings up the table";
    // The push is far too strong for one step; the stop throws the paddle back
    // and from then on keeps it inside the range.
    for (int i = 1; i < 150; ++i) {
        world.step(1);
        // The first steps are left for the throw-back to die down; after them 0.1 rad of give is
        // allowed at both stops.
        if (i >= 30) {
            EXPECT_GE(turnAboutZ(flipper), -0.4 - 0.1) << c.name << " step " << i;
            EXPECT_LE(turnAboutZ(flipper), 0.7 + 0.1) << c.name << " step " << i;
        }
    }
    // It turned about the hinge: the centre is still 0.04 from it, at its height.
    const dReal* p = flipper.getBodyPosition();
    EXPECT_NEAR(std::hypot(p[0] - anchor[0], p[1] - anchor[1]), 0.04, 1e-3) << c.name;
    EXPECT_NEAR(p[2], anchor[2], 1e-3) << c.name;
}

TEST_P(FlipperSwingTest, HeldPushRestsAgainstTheStop) {
    const SwingCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, c.x, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    // The stops are soft: the pressed paddle sags past its stop now and then
    // and is eased back, but it stays by the stop on average and never swings
    // back towards the other one.
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < 300; ++i) {
        // Given again before each step, because ODE drops the accumulated force once a step has
        // used it.
        flipper.addForce(0, 0.1, 0);  // a covered button card, every pass
        world.step(1);
        if (i >= 100) {
            // The sign factor mirrors the right side onto the left: the left turn must stay above
            // 0.65 and the right one below -0.35. The first 100 steps are for getting there.
            EXPECT_GT((c.stop > 0 ? 1 : -1) * turnAboutZ(flipper), std::fabs(c.stop) - 0.05)
                << c.name << " step " << i;
            sum += turnAboutZ(flipper);
            ++counted;
        }
    }
    // Mean over the last 200 steps, which evens out the sagging and easing back.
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

class FlipperRestTest : public GlPieceTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(FlipperRestTest, SetBackEveryPassItStaysAtRest) {
    const RestCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, c.x, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    // The game's passes: set back, step, centre put back and synchronised.
    // Turned about its centre the paddle strains its hinge and gives a little
    // in each step, the same little in every pass: nothing builds up.
    double firstDrift = 0;
    for (int i = 0; i < 100; ++i) {
        flipper.setRest(c.angle);
        EXPECT_EQ(dBodyGetAngularVel(flipper.getBody())[2], 0.0);
        world.step(1);
        // Must come before the synchronisation, so that the remembered pose has the paddle's
        // centre back in place.
        flipper.setPosition(c.x, -0.065, 0.01);
        flipper.syncFromBody();
        const float* r = flipper.getRotation();
        // A plain difference is enough: the rest angles go no further than 0.7 and the drift stays
        // small, so atan2 does not wrap round.
        const double drift = std::atan2(r[4], r[0]) - c.angle;
        if (i == 0) {
            firstDrift = drift;
        }
        EXPECT_LT(std::fabs(drift), 0.15) << c.name << " pass " << i;
        // The check above bounds the size of the drift; this one catches a slow build-up, as each
        // pass must repeat the first to within 0.001.
        EXPECT_NEAR(drift, firstDrift, 1e-3) << c.name << " pass " << i;
    }
}

// The left rest of -0.7 lies beyond the -0.4 stop, so the stop pushes against it as well as the
// strained hinge; 0.3 lies inside the range.
INSTANTIATE_TEST_SUITE_P(Angles, FlipperRestTest,
                         ::testing::Values(RestCase{"left_rest", -0.04f, -0.7f},
                                           RestCase{"right_rest", 0.04f, 0.7f},
                                           RestCase{"left_inside_stops", -0.04f, 0.3f},
                                           RestCase{"unturned", 0.04f, 0.0f}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GlPieceTest, SetRestTurnsToTheAngleAndTakesOutAllSpeed) {
    ::testing::internal::CaptureStdout();
    Flipper flipper("/nonexistent/panel.bmp", &world, 0.04f, -0.065f, 0.01f);
    ::testing::internal::GetCapturedStdout();
    flipper.addForce(0, 0.2, 0);
    world.step(1);
    // Makes sure there is speed to take out; otherwise the zeros below would hold without setRest
    // doing anything.
    ASSERT_GT(std::fabs(dBodyGetAngularVel(flipper.getBody())[2]), 1.0);  // it swings
    flipper.setRest(0.7f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dBodyGetAngularVel(flipper.getBody())[i], 0.0) << i;
        EXPECT_EQ(dBodyGetLinearVel(flipper.getBody())[i], 0.0) << i;
    }
    const dReal* r = flipper.getBodyRotation();
    // The tolerance covers the angle being passed as a float: 0.7f is off from 0.7 by about 1e-8.
    EXPECT_NEAR(r[0], std::cos(0.7), 1e-6);
    EXPECT_NEAR(r[4], std::sin(0.7), 1e-6);
}

// ---- Fixed pieces --------------------------------------------------------------------

TEST_F(GlPieceTest, BumperIsACapsuleOfItsOwnMass) {
    ::testing::internal::CaptureStdout();
    Bumper bumper("/nonexistent/bumper.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    dGeomID g = bumper.getGeom(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dGeomGetClass(g), dCapsuleClass);
    dReal radius = 0, length = 0;
    dGeomCapsuleGetParams(g, &radius, &length);
    EXPECT_EQ(radius, static_cast<double>(0.01f));
    EXPECT_EQ(length, static_cast<double>(0.01f));
    dMass m;
    dBodyGetMass(bumper.getBody(), &m);
    const double r = radius, l = length;
    // ODE's capsule length leaves out the round caps, so the volume is a cylinder plus one whole
    // sphere. With both sizes 0.01 that is about 7.33e-6, and density 7 makes it about 5.1e-5.
    EXPECT_NEAR(m.mass, 7.0 * (M_PI * r * r * l + 4.0 / 3.0 * M_PI * r * r * r), 1e-12);
    EXPECT_EQ(dBodyGetGravityMode(bumper.getBody()), 0);
    EXPECT_EQ(glIsList(bumper.getDisplayList()), GL_TRUE);
}

TEST_F(GlPieceTest, FrameIsHeldAtTheOriginWithoutGeometry) {
    ::testing::internal::CaptureStdout();
    TableFrame frame("/nonexistent/windows.bmp", &world);
    ::testing::internal::GetCapturedStdout();
    // The piece has no shape in any of these slots, so the frame itself cannot collide through
    // them.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frame.getGeom(i), nullptr);
    }
    dJointID joint = frame.getJoint();
    EXPECT_EQ(dJointGetType(joint), dJointTypeFixed);
    EXPECT_EQ(dJointGetBody(joint, 0), frame.getBody());
    // A null body is ODE's static environment. The frame sits in the joint's first slot, whereas a
    // flipper sits in its hinge's second.
    EXPECT_EQ(dJointGetBody(joint, 1), nullptr);
    // A single push, used up by the first step; the remaining steps give the fixed joint time to
    // correct what little the frame moved.
    dBodyAddForce(frame.getBody(), 1, 1, 1);
    for (int i = 0; i < 20; ++i) {
        world.step(1);
    }
    EXPECT_NEAR(frame.getBodyPosition()[0], 0.0, 1e-4);
    EXPECT_NEAR(frame.getBodyPosition()[1], 0.0, 1e-4);
}

}  // namespace
}  // namespace quorvex
