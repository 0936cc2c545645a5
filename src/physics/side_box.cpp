/*
 * Builds a box piece whose collision geometry and mass use the same edge lengths, on the body the
 * base constructor made.
 */
#include "physics/side_box.h"

#include "physics/internal/ode_world.h"
#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

const float SideBox::kSize[3] = {kSideBoxSizeX, kSideBoxSizeY, kSideBoxSizeZ};

SideBox::SideBox(PhysicsWorld* physicsWorld, float x, float y, float z)
    : TableObject(physicsWorld) {
    dGeomID box = physics->ode().createBox(kSize[0], kSize[1], kSize[2], PieceKind::SideBox);
    dMass mass;
    // Mass is density times volume: 7 x 0.02 x 0.08 x 0.05 = 0.00056.
    dMassSetBox(&mass, kSideBoxDensity, kSize[0], kSize[1], kSize[2]);
    attachShape(parts(), box, mass);
    setPosition(x, y, z);
}

}  // namespace quorvex
