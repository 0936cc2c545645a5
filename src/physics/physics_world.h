// The rigid-body world of the table: ODE world and hash space, eight fixed
// planes around the playfield, the collision rules and the bumper hit count.
#pragma once

#include <ode/ode.h>

#include <functional>

namespace quorvex {

class PhysicsWorld {
  public:
    // Receives the geometry class of the ball's partner for every candidate
    // pair that involves the ball (a bumper is the capsule class, 2). The
    // application points it at the sound system; the world plays nothing.
    using CollisionSoundSink = std::function<void(int geomClass)>;

    // Builds world, space, gravity, contact group and planes. The first live
    // world initialises ODE, the last one to go closes it.
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    dBodyID createBody();
    dGeomID createSphere(float radius);
    dGeomID createBox(float lx, float ly, float lz);
    dGeomID createCappedCylinder(float radius, float length);
    dJointID createFixedJoint();
    dJointID createHingeJoint();

    // Where ball contacts are reported; an empty sink (the default) reports
    // nothing.
    void setCollisionSoundSink(CollisionSoundSink sink) { collisionSound = std::move(sink); }

    void setBallGeom(dGeomID geom) { ballGeom = geom; }
    int getHitCount() const { return hitCount; }

    // One collision pass; if simulate is non-zero also one 0.01 s quick step.
    // The contact group is emptied afterwards in both cases.
    void step(int simulate);
    // Collision rules for one candidate pair, in the order ODE passes them.
    void handleCollision(dGeomID o1, dGeomID o2);

    dWorldID getWorld() const { return world; }
    dSpaceID getSpace() const { return space; }
    dGeomID getBallGeom() const { return ballGeom; }

  private:
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    dVector3 gravity = {0, 0, 0, 0};
    int hitCount = 0;
    dGeomID ballGeom = nullptr;
    CollisionSoundSink collisionSound;
};

// ODE near callback: data is the PhysicsWorld (ignored when null).
void nearCallback(void* data, dGeomID o1, dGeomID o2);

}  // namespace quorvex
