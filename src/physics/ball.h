// The pinball: a sphere with gravity, the world's ball.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class Ball : public TableObject {
  public:
    // Sphere of radius 0.008 at its start place, density 3, gravity on;
    // registers its geometry as the world's ball.
    explicit Ball(PhysicsWorld* physics);

    // False once the remembered y (as of the last readPoseFromBody) is below
    // -0.09; true for -0.09 itself and for a not-a-number y.
    bool isOnTable() const;

    double getRadius() const { return radius; }

  private:
    double radius = 0.0;
};

}  // namespace quorvex
