/*
 * Builds a bumper's mass and its collision shape from the same radius and length.
 */
#include "physics/bumper.h"

#include "physics/internal/ode_world.h"
#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Bumper::Bumper(PhysicsWorld* physicsWorld) : TableObject(physicsWorld) {
    thickness = kBumperRadius;
    length = kBumperLength;
    dMass mass;
    // ODE's length leaves out the round caps: end to end it is 0.01 + 2 * 0.01 = 0.03.
    dMassSetCapsule(&mass, kBumperDensity, kBumperMassDirection, thickness, length);
    attachShape(parts(), physics->ode().createCapsule(thickness, length), mass);
}

}  // namespace quorvex
