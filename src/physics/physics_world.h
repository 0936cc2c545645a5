// The rigid-body world of the table: ODE world and hash space (its own), eight
// fixed planes around the playfield, the collision rules and the bumper hit
// count.
#pragma once

#include <ode/ode.h>

#include <functional>

namespace quorvex {

class PhysicsWorld {
  public:
    // Planes that bound the playfield (physics_world.cpp lists them).
    static constexpr int kPlaneCount = 8;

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

    // New bodies, geometries (in the world's space) and joints; all stay the
    // world's and go with it. The pieces build themselves from these.
    dBodyID createBody();
    dGeomID createSphere(float radius);
    dGeomID createBox(float lx, float ly, float lz);
    dGeomID createCappedCylinder(float radius, float length);
    dJointID createFixedJoint();
    dJointID createHingeJoint();

    // Where ball contacts are reported; an empty sink (the default) reports
    // nothing.
    void setCollisionSoundSink(CollisionSoundSink sink) { collisionSound = std::move(sink); }

    // The geometry the collision rules treat as the ball.
    void setBallGeom(dGeomID geom) { ballGeom = geom; }
    bool hasBall() const { return ballGeom != nullptr; }
    int getHitCount() const { return hitCount; }

    // One collision pass; if simulate is non-zero also one 0.01 s quick step.
    // The contact group is emptied afterwards in both cases.
    void step(int simulate);
    // The collision pass alone: its contacts stay until the next step.
    void collide();
    // Collision rules for one candidate pair, in the order ODE passes them.
    void handleCollision(dGeomID o1, dGeomID o2);

    // As built: gravity (m/s^2), the global CFM, and plane `index` (0 to
    // kPlaneCount - 1, in build order) as a*x + b*y + c*z = d, and its
    // geometry (for pairing it with another in handleCollision).
    void getGravity(double out[3]) const;
    double getCfm() const;
    void getPlaneParams(int index, double out[4]) const;
    dGeomID getPlane(int index) const { return planes[index]; }

  private:
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    dVector3 gravity = {0, 0, 0, 0};
    int hitCount = 0;
    dGeomID ballGeom = nullptr;
    dGeomID planes[kPlaneCount] = {};
    CollisionSoundSink collisionSound;
};

// ODE near callback: data is the PhysicsWorld (ignored when null).
void nearCallback(void* data, dGeomID o1, dGeomID o2);

}  // namespace quorvex
