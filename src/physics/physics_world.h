// The rigid-body world of the table: its own ODE world and hash space, eight
// fixed planes around the playfield, and the collision rules. After each
// step it reports what the ball met (ballContacts); it plays and counts
// nothing itself.
#pragma once

#include <memory>
#include <vector>

#include "physics/ball_contact.h"

namespace quorvex {

struct OdeWorld;

class PhysicsWorld {
  public:
    // Planes that bound the playfield (physics_world.cpp lists them).
    static constexpr int kPlaneCount = 8;

    // Builds world, space, gravity, contact group and planes. The first live
    // world initialises ODE, the last one to go closes it.
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One collision pass; if simulate is non-zero also one quick step of
    // kStepSeconds. The contact group is emptied afterwards in both cases.
    void step(int simulate);
    // The collision pass alone: its contact joints stay until the next step.
    void collide();
    // The ball's contacts found by the last collision pass, in the order ODE
    // passed the pairs; the next pass replaces them.
    const std::vector<BallContact>& ballContacts() const;

    // A ball was built in this world.
    bool hasBall() const;

    // As built: gravity (m/s^2), the global CFM, and plane `index` (0 to
    // kPlaneCount - 1, in build order) as a*x + b*y + c*z = d.
    void getGravity(double out[3]) const;
    double getCfm() const;
    void getPlaneParams(int index, double out[4]) const;

    // The ODE objects, for the pieces that build themselves in this world
    // (physics/internal/ode_world.h, inside physics only).
    OdeWorld& ode() const { return *odeWorld; }

  private:
    std::unique_ptr<OdeWorld> odeWorld;
};

}  // namespace quorvex
