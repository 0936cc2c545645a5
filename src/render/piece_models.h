// The models the table pieces' looks compile into display lists: plain
// vertex lists, in drawing order, with texture coordinates.
#pragma once

#include <vector>

namespace quorvex {

// One model vertex: texture coordinate and position (model units).
struct ModelVertex {
    float s, t;
    float x, y, z;
};

// The ball's unit sphere as quad strips, south pole first: 16 bands of 33
// vertex pairs each. Each position is also its own normal. pi is the
// models' pi.
std::vector<std::vector<ModelVertex>> sphereStrips(double pi);

// The bumper's open tube (radius 0.5, height 1): 50 quads of 4 vertices
// round it.
std::vector<ModelVertex> tubeQuads(double pi);

// The flipper's paddle (1 unit = 1 cm when drawn): triangles (5 at z = 0,
// then 5 at z = 0.4) and the five side quads.
std::vector<ModelVertex> paddleTriangles();
std::vector<ModelVertex> paddleSideQuads();

}  // namespace quorvex
