/*
 * Computes the vertices of the ball, the bumper tube and the paddle, without calling GL. The round
 * shapes step an angle in equal parts, with the caller's pi setting how far they close; the
 * paddle's faces and sides read one table of outline points, so they meet at the same corners.
 * Each function builds and returns its own list and shares no changing state, and the order of the
 * vertices alone tells which ones form a strip, quad or triangle.
 */
#include "render/piece_models.h"

#include <cmath>

#include "render/look_constants.h"

namespace quorvex {

namespace {

struct OutlinePoint {
    float x, y;  // model units
    float s, t;  // texture coordinate of the top and bottom faces
};

// The paddle's outline: tip P0, then round the back P1 .. P4, and the centre C.
constexpr OutlinePoint kP0{4, 0, 1, 0.5f};
// s follows (x + 1) / 5 at every point: x = 0 gives 0.2, the tip's x = 4 gives 1.
constexpr OutlinePoint kP1{0, 1, 0.2f, 1};
constexpr OutlinePoint kP2{-1, 0.5f, 0, 0.66f};
constexpr OutlinePoint kP3{-1, -0.5f, 0, 0.33f};
constexpr OutlinePoint kP4{0, -1, 0.2f, 0};
constexpr OutlinePoint kC{0, 0, 0.2f, 0.5f};

ModelVertex at(const OutlinePoint& p, float z) {
    return {p.s, p.t, p.x, p.y, z};
}

}  // namespace

std::vector<std::vector<ModelVertex>> sphereStrips(double pi) {
    std::vector<std::vector<ModelVertex>> strips;
    const float bandStep = 1.0f / kBallBands;    // 0.0625
    const float sliceStep = 1.0f / kBallSlices;  // 0.03125
    for (int i = 0; i < kBallBands; ++i) {
        const float f0 = static_cast<float>(i) * bandStep;
        // Computed just as the next band's f0, so neighbouring bands share identical edge vertices
        // and leave no crack.
        const float f1 = static_cast<float>(i + 1) * bandStep;
        const float a0 = static_cast<float>((f0 - 0.5) * pi);
        const float a1 = static_cast<float>((f1 - 0.5) * pi);
        const float z0 = static_cast<float>(std::sin(static_cast<double>(a0)));
        const float r0 = static_cast<float>(std::cos(static_cast<double>(a0)));
        const float z1 = static_cast<float>(std::sin(static_cast<double>(a1)));
        const float r1 = static_cast<float>(std::cos(static_cast<double>(a1)));
        std::vector<ModelVertex> strip;
        strip.reserve(2 * (kBallSlices + 1));
        // The extra step repeats the first longitude with s = 1 instead of 0; without it the last
        // slice would be missing.
        for (int j = 0; j <= kBallSlices; ++j) {
            const float s = static_cast<float>(j) * sliceStep;
            const double longitude = 2.0 * s * pi;
            const double sl = std::sin(longitude);
            const double cl = std::cos(longitude);
            // Lower edge first, then upper, as a quad strip zigzags. At j = 8, s = 0.25 is a
            // quarter turn, so the pair lies toward +x.
            strip.push_back({s, f0, static_cast<float>(sl * r0), static_cast<float>(cl * r0), z0});
            strip.push_back({s, f1, static_cast<float>(sl * r1), static_cast<float>(cl * r1), z1});
        }
        strips.push_back(std::move(strip));
    }
    return strips;
}

std::vector<ModelVertex> tubeQuads(double pi) {
    std::vector<ModelVertex> out;
    out.reserve(4 * kBumperTubeQuads);
    const float sStep = 1.0f / kBumperTubeQuads;  // 0.02
    for (int i = 0; i < kBumperTubeQuads; ++i) {
        const float deg0 = kBumperTubeStepDegrees * static_cast<float>(i);
        // Taken from i + 1 rather than summed up, so this edge matches the next quad's first edge
        // exactly.
        const float deg1 = kBumperTubeStepDegrees * static_cast<float>(i + 1);
        const double a0 = deg0 * pi * kPerHalfTurnDegrees;
        const double a1 = deg1 * pi * kPerHalfTurnDegrees;
        const float s0 = sStep * static_cast<float>(i);
        const float s1 = sStep * static_cast<float>(i + 1);
        const float x0 = static_cast<float>(0.5 * std::cos(a0));
        const float y0 = static_cast<float>(0.5 * std::sin(a0));
        const float x1 = static_cast<float>(0.5 * std::cos(a1));
        const float y1 = static_cast<float>(0.5 * std::sin(a1));
        // Goes round the quad's rim, up one edge and down the other; a zigzag order would make it
        // cross itself.
        out.push_back({s0, 0, x0, y0, 0});
        out.push_back({s0, 1, x0, y0, 1});
        out.push_back({s1, 1, x1, y1, 1});
        out.push_back({s1, 0, x1, y1, 0});
    }
    return out;
}

std::vector<ModelVertex> paddleTriangles() {
    // A fan round C, one triangle per outline edge, all clockwise seen from +z at both heights.
    const OutlinePoint* triangles[5][3] = {
        {&kP1, &kP0, &kC}, {&kC, &kP0, &kP4}, {&kC, &kP4, &kP3},
        {&kP2, &kC, &kP3}, {&kP1, &kC, &kP2},
    };
    std::vector<ModelVertex> out;
    for (float z : {0.0f, kPaddleDepth}) {
        for (const auto& tri : triangles) {
            for (const OutlinePoint* p : tri) {
                out.push_back(at(*p, z));
            }
        }
    }
    return out;
}

std::vector<ModelVertex> paddleSideQuads() {
    const OutlinePoint* sides[5][2] = {
        {&kP1, &kP0}, {&kP4, &kP0}, {&kP4, &kP3}, {&kP2, &kP3}, {&kP1, &kP2},
    };
    std::vector<ModelVertex> out;
    for (const auto& side : sides) {
        const OutlinePoint& a = *side[0];
        const OutlinePoint& b = *side[1];
        // Each side shows the whole picture, whatever its length: s runs from a to b, t from z = 0
        // to the paddle's depth.
        out.push_back({0, 0, a.x, a.y, 0});
        out.push_back({1, 0, b.x, b.y, 0});
        out.push_back({1, 1, b.x, b.y, kPaddleDepth});
        out.push_back({0, 1, a.x, a.y, kPaddleDepth});
    }
    return out;
}

}  // namespace quorvex
