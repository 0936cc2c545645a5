/*
 * Sets up the ball's gravity, place, sphere and mass, and tells from its y whether it is still in
 * play.
 */
#include "physics/ball.h"

#include "layout/table_layout.h"
#include "physics/internal/ode_world.h"
#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Ball::Ball(PhysicsWorld* physicsWorld) : TableObject(physicsWorld) {
    setGravity(true);
    radius = static_cast<double>(kBallRadius);
    setPosition(kBallStartPlace.x, kBallStartPlace.y, kBallStartPlace.z);

    dMass mass;
    dMassSetZero(&mass);
    dMassSetSphere(&mass, kBallDensity, radius);
    OdeWorld& ode = physics->ode();
    dGeomID sphere = ode.createSphere(static_cast<float>(radius));
    // handleCollision() finds the ball's pairs by comparing with this handle.
    ode.ballGeom = sphere;
    attachShape(parts(), sphere, mass);
}

bool Ball::isOnTable() const {
    // Written as >=, this would count a not-a-number y as lost.
    return !(getPosition()[1] < kBallLostBelowY);
}

}  // namespace quorvex
