// The pinball: a sphere with gravity, drawn textured in four passes so that it
// stays faintly visible where pieces drawn before it hide it.
#pragma once

#include <vector>

#include "physics/table_object.h"

namespace quorvex {

// One vertex of the ball's unit-sphere model: texture coordinate and a point
// that is also its own normal.
struct SphereVertex {
    float s, t;
    float x, y, z;
};

class Ball : public TableObject {
  public:
    // Sphere of radius 0.008 at (0.01, 0.05, 0.02), density 3, gravity on;
    // registers its geometry as the world's ball. Needs a GL context.
    Ball(const std::string& textureFile, PhysicsWorld* physics);
    ~Ball() override;

    // False once the remembered y (as of the last syncFromBody) is below
    // -0.09; true for -0.09 itself and for a not-a-number y.
    bool isOnTable() const;
    // Zeroes linear and angular velocity; the position stays.
    void stopMotion();
    void draw() override;

    double getRadius() const { return radius; }
    GLuint getDisplayList() const { return displayList; }

    // The unit-sphere model as quad strips, south pole first: 16 bands of
    // 33 vertex pairs each. pi is the drawing code's pi.
    static std::vector<std::vector<SphereVertex>> sphereStrips(double pi);

  private:
    double radius = 0.0;
    GLuint displayList = 0;
};

}  // namespace quorvex
