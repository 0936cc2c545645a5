// A flipper paddle: a thin box on a hinge at its outer end, pushed by a force
// when its button fires, drawn as an extruded textured pentagon.
#pragma once

#include <vector>

#include "physics/table_object.h"

namespace quorvex {

// One vertex of the paddle model, in model units (1 unit = 1 cm when drawn).
struct PaddleVertex {
    float s, t;
    float x, y, z;
};

class Flipper : public TableObject {
  public:
    // Box 0.08 x 0.01 x 0.01 (density 70) at (x, y, z), hinged about z at its
    // outer end (x - 0.04 for x <= 0, x + 0.04 for x > 0), stops -0.4 and
    // 0.7 rad. Needs a GL context.
    Flipper(const std::string& textureFile, PhysicsWorld* physics, float x, float y, float z);
    ~Flipper() override;

    // World-frame force at the centre of mass; adds up until the next step.
    void addForce(double fx, double fy, double fz);
    // Sets the paddle back to its rest angle (radians about z) and takes all
    // speed out of the body. Without the second half a paddle set back every
    // pass keeps the spin of every stroke and launches the ball off the table.
    void setRest(float angle);
    void setDrawAngle(float degrees) { drawAngle = degrees; }
    float getDrawAngle() const { return drawAngle; }
    dJointID getHinge() const { return hinge; }
    GLuint getDisplayList() const { return displayList; }

    // Remembered pose <- body, with z = 0; the body itself is not moved.
    void syncFromBody() override;
    void draw() override;

    // The paddle model: triangles (5 at z = 0, then 5 at z = 0.4) and the five
    // side quads, in drawing order.
    static std::vector<PaddleVertex> paddleTriangles();
    static std::vector<PaddleVertex> paddleSideQuads();

  private:
    float drawScale = 0.0f;
    GLuint displayList = 0;
    float drawAngle = 0.0f;
    dJointID hinge = nullptr;
};

}  // namespace quorvex
