// The table as drawn: textured floor, three textured walls (none on the
// player's side) and two red guide lines. Its body is held by a fixed joint
// and takes part in no collision.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class TableFrame : public TableObject {
  public:
    TableFrame(const std::string& textureFile, PhysicsWorld* physics);

    // Raises the current matrix by 0.05 and tilts it 13 degrees about x, and
    // leaves it so: every piece drawn after the frame stands on its floor.
    // Leaves line width 5 and colour (1, 1, 1, 0.4) current.
    void draw() override;

    dJointID getJoint() const { return joint; }

  private:
    dJointID joint = nullptr;  // owned by the world
};

}  // namespace quorvex
