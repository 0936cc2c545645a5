// A plain box beside each flipper, placed and turned by the table every frame.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class SideBox : public TableObject {
  public:
    // Box 0.02 x 0.08 x 0.05 (density 7) at (x, y, z).
    SideBox(PhysicsWorld* physics, float x, float y, float z);

    // Edge lengths along x, y and z, metres.
    static const float kSize[3];
};

}  // namespace quorvex
