/*
 * Takes its sizes from the table layout and places its body at the origin before holding it.
 */
#include "physics/table_frame.h"

#include "physics/table_layout.h"

namespace quorvex {

TableFrame::TableFrame(PhysicsWorld* physicsWorld) : TableObject(physicsWorld) {
    length = kTableBox.length;
    width = kTableBox.width;
    height = kTableBox.wallHeight;
    setPosition(0, 0, 0);
    holdFixed();
}

}  // namespace quorvex
