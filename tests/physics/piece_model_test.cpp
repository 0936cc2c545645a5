// Table pieces that need no GL context (the plain piece and the side box) and
// the models the drawing pieces compile into their display lists.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <limits>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_object.h"

namespace quorvex {
namespace {

struct PlaceCase {
    double x, y, z;
};

class PlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacementTest, SetPositionThenSyncKeepsSinglePrecisionOnTheFloor) {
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

    dBodySetLinearVel(piece.getBody(), 0.5, -0.25, 1.0);
    piece.syncFromBody();
    EXPECT_EQ(piece.getPosition()[2], 0.0f);
    // The body is pulled onto z = 0 with x and y rounded to floats.
    EXPECT_EQ(piece.getBodyPosition()[0], static_cast<double>(static_cast<float>(c.x)));
    EXPECT_EQ(piece.getBodyPosition()[1], static_cast<double>(static_cast<float>(c.y)));
    EXPECT_EQ(piece.getBodyPosition()[2], 0.0);
    // Velocities are left alone.
    EXPECT_EQ(dBodyGetLinearVel(piece.getBody())[2], 1.0);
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

TEST(TableObjectTest, PlainPieceHasDefaultsAndNoGravityNoGeometry) {
    PhysicsWorld world;
    TableObject piece(&world);
    EXPECT_EQ(piece.getTextureId(), 0u);
    EXPECT_EQ(piece.getTextureFile(), "");
    EXPECT_EQ(piece.getLength(), 0.2f);
    EXPECT_EQ(piece.getWidth(), 0.2f);
    EXPECT_EQ(piece.getHeight(), 0.04f);
    EXPECT_EQ(dBodyGetGravityMode(piece.getBody()), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(piece.getGeom(i), nullptr) << i;
    }
    // Without a geometry a turn is ignored rather than handed to ODE.
    piece.setRotationZ(1.0f);
    EXPECT_EQ(piece.getBodyRotation()[0], 1.0);
}

TEST(TableObjectTest, PoseMatrixIsColumnMajorFromTheRowLayout) {
    const float p[3] = {1, 2, 3};
    const float identity[12] = {1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9};
    float m[16];
    TableObject::poseMatrix(p, identity, m);
    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], translation[i]) << i;
    }
    // Row r, column c of R goes to m[4c + r]; the fourth row entries are dropped.
    const float r[12] = {11, 12, 13, -1, 21, 22, 23, -1, 31, 32, 33, -1};
    TableObject::poseMatrix(p, r, m);
    const float expected[16] = {11, 21, 31, 0, 12, 22, 32, 0, 13, 23, 33, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
}

TEST(SideBoxTest, BoxMassPlaceAndTurn) {
    PhysicsWorld world;
    SideBox box(&world, -0.08f, -0.065f, 0.01f);
    dGeomID g = box.getGeom(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dGeomGetClass(g), dBoxClass);
    EXPECT_EQ(dGeomGetBody(g), box.getBody());
    dVector3 size;
    dGeomBoxGetLengths(g, size);
    EXPECT_EQ(size[0], static_cast<double>(0.02f));
    EXPECT_EQ(size[1], static_cast<double>(0.08f));
    EXPECT_EQ(size[2], static_cast<double>(0.05f));
    dMass m;
    dBodyGetMass(box.getBody(), &m);
    EXPECT_NEAR(m.mass, 7.0 * 0.02 * 0.08 * 0.05, 1e-9);
    EXPECT_EQ(dBodyGetGravityMode(box.getBody()), 0);
    EXPECT_EQ(box.getBodyPosition()[0], static_cast<double>(-0.08f));
    EXPECT_EQ(box.getBodyPosition()[1], static_cast<double>(-0.065f));
    EXPECT_EQ(box.getBodyPosition()[2], static_cast<double>(0.01f));

    // Turns by its geometry, about z: 0 gives the identity.
    struct Turn {
        float angle;
    };
    for (Turn t : {Turn{0.0f}, Turn{0.9f}, Turn{-0.9f}}) {
        box.setRotationZ(t.angle);
        const dReal* r = box.getBodyRotation();
        const double c = std::cos(static_cast<double>(t.angle));
        const double s = std::sin(static_cast<double>(t.angle));
        EXPECT_NEAR(r[0], c, 1e-12) << t.angle;
        EXPECT_NEAR(r[1], -s, 1e-12) << t.angle;
        EXPECT_NEAR(r[4], s, 1e-12) << t.angle;
        EXPECT_NEAR(r[5], c, 1e-12) << t.angle;
        EXPECT_NEAR(r[10], 1.0, 1e-12) << t.angle;
    }
    EXPECT_EQ(box.getBodyRotation()[1], dGeomGetRotation(g)[1]);
}

TEST(BallModelTest, SixteenStripsOfSixtySixVerticesPoleToPole) {
    const auto strips = Ball::sphereStrips(3.14159265359);
    ASSERT_EQ(strips.size(), 16u);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const auto& strip = strips[i];
        ASSERT_EQ(strip.size(), 66u) << "band " << i;
        // Pairs: lower latitude first, same s; the strip closes at s = 1.
        EXPECT_EQ(strip.front().s, 0.0f);
        EXPECT_EQ(strip.back().s, 1.0f);
        EXPECT_EQ(strip[0].t, 0.0625f * i);
        EXPECT_EQ(strip[1].t, 0.0625f * (i + 1));
        for (const SphereVertex& v : strip) {
            EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f) << "band " << i;
        }
        // Consecutive bands share their seam.
        if (i > 0) {
            EXPECT_EQ(strip[0].z, strips[i - 1][1].z) << "band " << i;
        }
    }
    EXPECT_NEAR(strips.front()[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(strips.back()[1].z, 1.0f, 1e-6f);
    // Longitude 0 lies along +y, a quarter turn along +x (equator band 8).
    EXPECT_NEAR(strips[8][0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(strips[8][16].x, 1.0f, 1e-6f);
}

TEST(BumperModelTest, TubeRunsOnceRoundWithTextureFromZeroToOne) {
    const auto quads = Bumper::tubeQuads(3.14159265359);
    ASSERT_EQ(quads.size(), 200u);
    const double rad = 3.14159265359 / 180.0;
    // First quad: 0 to 7.2 degrees, s 0 to 0.02; last: 352.8 to 360, s 0.98 to 1.
    struct Corner {
        int index;
        double degrees;
        float s, t, z;
    };
    const Corner corners[] = {
        {0, 0.0, 0.0f, 0, 0},     {1, 0.0, 0.0f, 1, 1},      {2, 7.2, 0.02f, 1, 1},
        {3, 7.2, 0.02f, 0, 0},    {196, 352.8, 0.98f, 0, 0}, {197, 352.8, 0.98f, 1, 1},
        {198, 360.0, 1.0f, 1, 1}, {199, 360.0, 1.0f, 0, 0},
    };
    for (const Corner& c : corners) {
        const TubeVertex& v = quads[c.index];
        EXPECT_NEAR(v.x, 0.5 * std::cos(c.degrees * rad), 1e-6) << "vertex " << c.index;
        EXPECT_NEAR(v.y, 0.5 * std::sin(c.degrees * rad), 1e-6) << "vertex " << c.index;
        EXPECT_NEAR(v.s, c.s, 1e-6f) << "vertex " << c.index;
        EXPECT_EQ(v.t, c.t) << "vertex " << c.index;
        EXPECT_EQ(v.z, c.z) << "vertex " << c.index;
    }
}

TEST(FlipperModelTest, PaddleOutlineReachesFromBehindTheCentreToTheTip) {
    const auto triangles = Flipper::paddleTriangles();
    const auto sides = Flipper::paddleSideQuads();
    ASSERT_EQ(triangles.size(), 30u);  // 5 at z = 0, then 5 at z = 0.4
    ASSERT_EQ(sides.size(), 20u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_EQ(triangles[i].z, i < 15 ? 0.0f : 0.4f) << i;
        minX = std::min(minX, triangles[i].x);
        maxX = std::max(maxX, triangles[i].x);
        minY = std::min(minY, triangles[i].y);
        maxY = std::max(maxY, triangles[i].y);
    }
    EXPECT_EQ(minX, -1.0f);
    EXPECT_EQ(maxX, 4.0f);
    EXPECT_EQ(minY, -1.0f);
    EXPECT_EQ(maxY, 1.0f);
    // The first triangle is (P1, P0, C) with their texture coordinates.
    EXPECT_EQ(triangles[1].x, 4.0f);
    EXPECT_EQ(triangles[1].s, 1.0f);
    EXPECT_EQ(triangles[1].t, 0.5f);
    // Every side quad stands up from z = 0 to 0.4 with texture (0,0)..(0,1).
    for (std::size_t q = 0; q < 5; ++q) {
        const PaddleVertex* v = &sides[4 * q];
        EXPECT_EQ(v[0].z, 0.0f);
        EXPECT_EQ(v[1].z, 0.0f);
        EXPECT_EQ(v[2].z, 0.4f);
        EXPECT_EQ(v[3].z, 0.4f);
        EXPECT_EQ(v[1].x, v[2].x);
        EXPECT_EQ(v[0].x, v[3].x);
        EXPECT_EQ(v[2].s + v[2].t, 2.0f);
    }
}

}  // namespace
}  // namespace quorvex
