#include "physics/bumper.h"

#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Bumper::Bumper(PhysicsWorld* physicsWorld) : TableObject(physicsWorld) {
    thickness = kBumperRadius;
    length = kBumperLength;
    dMass mass;
    dMassSetCapsule(&mass, kBumperDensity, kBumperMassDirection, thickness, length);
    setShape(physics->createCappedCylinder(thickness, length), mass);
}

}  // namespace quorvex
