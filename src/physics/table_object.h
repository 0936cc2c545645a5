// Base of every table piece: one ODE body with at most one geometry, and the
// pose of the body remembered in single precision at the last sync (what the
// view draws). Pieces simulate only: they draw nothing and print nothing.
#pragma once

#include <ode/ode.h>

namespace quorvex {

class PhysicsWorld;

class TableObject {
  public:
    // A body with gravity off, no geometry, no size. physics is not owned and
    // must outlive the piece.
    explicit TableObject(PhysicsWorld* physics);
    // Body, geometry and joints belong to the world and go with it.
    virtual ~TableObject() = default;
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;

    // Remembered pose <- body. The base version also pulls the body back to
    // z = 0 and rounds its x and y to single precision.
    virtual void syncFromBody();

    // Remembered position <- floats; body <- the full doubles. Velocities stay.
    void setPosition(double x, double y, double z);
    // Turns the body (through its geometry) to angle radians about z. A
    // piece without a geometry is left alone.
    void setRotationZ(float angle);
    // World-frame force at the centre of mass; adds up until the next step.
    void addForce(double fx, double fy, double fz);
    // Linear velocity in m/s; the angular one stays.
    void setVelocity(double vx, double vy, double vz);
    // Zeroes linear and angular velocity; the position stays.
    void stopMotion();

    // The body's own state in double precision: position (3), rotation
    // (3 x 4 rows, ODE's layout), linear and angular velocity (3) and the
    // force gathered for the next step (3).
    const double* getBodyPosition() const;
    const double* getBodyRotation() const;
    const double* getVelocity() const;
    const double* getAngularVelocity() const;
    const double* getForce() const;
    double getMass() const;
    bool hasGravity() const;
    // ODE's class of the geometry (dSphereClass, dBoxClass, dCapsuleClass),
    // -1 without one; and its size: a box's three edges, a sphere's radius,
    // a capsule's radius and length (unused entries 0).
    int getShapeClass() const;
    void getShapeSize(double size[3]) const;

    // The pose as of the last sync or setPosition, single precision.
    const float* getPosition() const { return position; }
    const float* getRotation() const { return rotation; }
    // Sizes in metres; which ones a piece uses is said by the piece.
    float getLength() const { return length; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getThickness() const { return thickness; }

  protected:
    // Gives the body its one geometry and the mass that goes with it.
    void setShape(dGeomID shape, const dMass& mass);
    void setGravity(bool on);
    // Remembered pose <- body, z = 0; the body itself is not moved.
    void copyPoseFromBody();
    // A hinge from the static environment to this body, and a fixed joint
    // holding this body where it is. Both belong to the world.
    dJointID attachHinge();
    void holdFixed();

    PhysicsWorld* physics = nullptr;  // not owned
    float length = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float thickness = 0.0f;

  private:
    dBodyID body = nullptr;  // owned by the world
    dGeomID geom = nullptr;  // owned by the world's space
    float position[3] = {0, 0, 0};
    float rotation[12] = {};
};

}  // namespace quorvex
