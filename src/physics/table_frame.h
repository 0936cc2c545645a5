// The table itself: floor, walls and guide lines (their sizes and places are
// in table_layout.h). Its body is held at the origin by a fixed joint and
// takes part in no collision; its width runs across the table (x), its length
// up it (y), its height is the walls'.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class TableFrame : public TableObject {
  public:
    explicit TableFrame(PhysicsWorld* physics);
};

}  // namespace quorvex
