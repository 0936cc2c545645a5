// A round bumper: a capsule in the world; a ball that hits it scores and
// rings. Its thickness is the capsule's radius, its length the capsule's.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class Bumper : public TableObject {
  public:
    // Capsule of radius 0.01 and length 0.01 (density 7), no joint.
    explicit Bumper(PhysicsWorld* physics);
};

}  // namespace quorvex
