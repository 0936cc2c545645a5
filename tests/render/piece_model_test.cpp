// The models the pieces' looks compile into their display lists: plain
// vertex lists, checked without a display.
#include "render/piece_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quorvex {
namespace {

TEST(BallModelTest, SixteenStripsOfSixtySixVerticesPoleToPole) {
    const auto strips = sphereStrips(3.14159265359);
    ASSERT_EQ(strips.size(), 16u);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const auto& strip = strips[i];
        ASSERT_EQ(strip.size(), 66u) << "band " << i;
        // Pairs: lower latitude first, same s; the strip closes at s = 1.
        EXPECT_EQ(strip.front().s, 0.0f);
        EXPECT_EQ(strip.back().s, 1.0f);
        EXPECT_EQ(strip[0].t, 0.0625f * i);
        EXPECT_EQ(strip[1].t, 0.0625f * (i + 1));
        for (const ModelVertex& v : strip) {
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
    const auto quads = tubeQuads(3.14159265359);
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
        const ModelVertex& v = quads[c.index];
        EXPECT_NEAR(v.x, 0.5 * std::cos(c.degrees * rad), 1e-6) << "vertex " << c.index;
        EXPECT_NEAR(v.y, 0.5 * std::sin(c.degrees * rad), 1e-6) << "vertex " << c.index;
        EXPECT_NEAR(v.s, c.s, 1e-6f) << "vertex " << c.index;
        EXPECT_EQ(v.t, c.t) << "vertex " << c.index;
        EXPECT_EQ(v.z, c.z) << "vertex " << c.index;
    }
}

TEST(FlipperModelTest, PaddleOutlineReachesFromBehindTheCentreToTheTip) {
    const auto triangles = paddleTriangles();
    const auto sides = paddleSideQuads();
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
        const ModelVertex* v = &sides[4 * q];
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
