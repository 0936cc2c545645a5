// A round bumper: a capsule in the world (ball hits score and ring), drawn as
// a plain cylinder inside a taller textured tube.
#pragma once

#include <vector>

#include "physics/table_object.h"

namespace quorvex {

// One vertex of the tube model (radius 0.5, height 1, model units).
struct TubeVertex {
    float s, t;
    float x, y, z;
};

class Bumper : public TableObject {
  public:
    // Capsule of radius 0.01 and length 0.01 (density 7), no joint. Needs a
    // GL context.
    Bumper(const std::string& textureFile, PhysicsWorld* physics);
    ~Bumper() override;

    // At the remembered position, unturned.
    void draw() override;

    GLuint getDisplayList() const { return displayList; }
    float getDrawScale() const { return drawScale; }

    // 50 quads of 4 vertices round the open tube, in drawing order.
    static std::vector<TubeVertex> tubeQuads(double pi);

  private:
    float drawScale = 0.0f;
    GLuint displayList = 0;
};

}  // namespace quorvex
