// Base of every table piece: one body in the world with at most one
// geometry, and the pose of the body remembered in single precision (what the
// view draws). Pieces simulate only: they draw nothing and print nothing.
#pragma once

#include <memory>

namespace quorvex {

class PhysicsWorld;
struct PieceBody;

// A piece's collision shape.
enum class PieceShape { None, Sphere, Box, Capsule };

class TableObject {
  public:
    // A body with gravity off, no geometry, no size. physics is not owned and
    // must outlive the piece.
    explicit TableObject(PhysicsWorld* physics);
    // Body, geometry and joints belong to the world and go with it.
    virtual ~TableObject();
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;

    // Remembered pose <- body: x and y in single precision, z = 0, and the
    // rotation. The body itself is not moved.
    void readPoseFromBody();
    // Body <- the remembered x and y (single precision) on z = 0: pulls a
    // piece that rose or sank back onto the floor. Velocities stay.
    void putBodyOnFloor();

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
    // The geometry's shape (None without one) and its size: a box's three
    // edges, a sphere's radius, a capsule's radius and length (unused
    // entries 0).
    PieceShape getShape() const;
    void getShapeSize(double size[3]) const;

    // The pose as of the last read or setPosition, single precision.
    const float* getPosition() const { return position; }
    const float* getRotation() const { return rotation; }
    // Sizes in metres; which ones a piece uses is said by the piece.
    float getLength() const { return length; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getThickness() const { return thickness; }

  protected:
    // The piece's ODE parts (physics/internal/ode_world.h), for the pieces' sources.
    PieceBody& parts() const { return *body; }
    void setGravity(bool on);

    PhysicsWorld* physics = nullptr;  // not owned
    float length = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float thickness = 0.0f;

  private:
    std::unique_ptr<PieceBody> body;  // the handles; what they name is the world's
    float position[3] = {0, 0, 0};
    float rotation[12] = {};
};

}  // namespace quorvex
