/*
 * Keeps a piece's pose twice: in the ODE body, which the solver moves in double precision, and in
 * a single-precision copy for drawing. setPosition writes both; the other setters touch only the
 * body. readPoseFromBody refreshes the copy, and putBodyOnFloor pushes the copy's x and y back
 * into the body. So the read must come before the floor call, or the body jumps back to where it
 * was last remembered.
 */
#include "physics/table_object.h"

#include "physics/internal/ode_world.h"
#include "physics/physics_world.h"

namespace quorvex {

TableObject::TableObject(PhysicsWorld* physicsWorld)
    : physics(physicsWorld), body(std::make_unique<PieceBody>()) {
    body->body = physics->ode().createBody();
    dBodySetGravityMode(body->body, 0);
}

// Defaulted here, where PieceBody is a complete type, because unique_ptr needs that to delete it.
TableObject::~TableObject() = default;

void TableObject::setPosition(double x, double y, double z) {
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = static_cast<float>(z);
    dBodySetPosition(body->body, x, y, z);
}

void TableObject::setRotationZ(float angle) {
    if (!body->geom) {
        return;
    }
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 0, 1, static_cast<double>(angle));
    // A geometry shares its body's pose, so this turns the body too; the remembered rotation
    // follows only at the next readPoseFromBody.
    dGeomSetRotation(body->geom, r);
}

void TableObject::addForce(double fx, double fy, double fz) {
    dBodyAddForce(body->body, fx, fy, fz);
}

void TableObject::setVelocity(double vx, double vy, double vz) {
    dBodySetLinearVel(body->body, vx, vy, vz);
}

void TableObject::stopMotion() {
    dBodySetLinearVel(body->body, 0, 0, 0);
    dBodySetAngularVel(body->body, 0, 0, 0);
}

void TableObject::readPoseFromBody() {
    const dReal* p = dBodyGetPosition(body->body);
    const dReal* r = dBodyGetRotation(body->body);
    position[0] = static_cast<float>(p[0]);
    position[1] = static_cast<float>(p[1]);
    position[2] = 0.0f;
    // Three rows of four: the fourth number of each row is ODE's padding, not part of the
    // rotation.
    for (int i = 0; i < 12; ++i) {
        rotation[i] = static_cast<float>(r[i]);
    }
}

void TableObject::putBodyOnFloor() {
    dBodySetPosition(body->body, static_cast<double>(position[0]), static_cast<double>(position[1]),
                     0.0);
}

// Points into the body itself, so the numbers change as the body moves; copy them to keep a value.
const double* TableObject::getBodyPosition() const {
    return dBodyGetPosition(body->body);
}

const double* TableObject::getBodyRotation() const {
    return dBodyGetRotation(body->body);
}

const double* TableObject::getVelocity() const {
    return dBodyGetLinearVel(body->body);
}

const double* TableObject::getAngularVelocity() const {
    return dBodyGetAngularVel(body->body);
}

const double* TableObject::getForce() const {
    return dBodyGetForce(body->body);
}

double TableObject::getMass() const {
    dMass mass;
    dBodyGetMass(body->body, &mass);
    return mass.mass;
}

bool TableObject::hasGravity() const {
    return dBodyGetGravityMode(body->body) != 0;
}

PieceShape TableObject::getShape() const {
    // -1 equals no ODE class, so a piece without a geometry ends at None.
    const int shapeClass = body->geom ? dGeomGetClass(body->geom) : -1;
    return shapeClass == dSphereClass    ? PieceShape::Sphere
           : shapeClass == dBoxClass     ? PieceShape::Box
           : shapeClass == dCapsuleClass ? PieceShape::Capsule
                                         : PieceShape::None;  // no piece is of another class
}

void TableObject::getShapeSize(double size[3]) const {
    size[0] = size[1] = size[2] = 0.0;
    switch (getShape()) {
        case PieceShape::Box: {
            dVector3 lengths;
            dGeomBoxGetLengths(body->geom, lengths);
            size[0] = lengths[0];
            size[1] = lengths[1];
            size[2] = lengths[2];
            break;
        }
        case PieceShape::Sphere:
            size[0] = dGeomSphereGetRadius(body->geom);
            break;
        case PieceShape::Capsule:
            // Fills radius and length only; size[2] keeps the 0 set above.
            dGeomCapsuleGetParams(body->geom, &size[0], &size[1]);
            break;
        default:
            break;
    }
}

void TableObject::setGravity(bool on) {
    dBodySetGravityMode(body->body, on ? 1 : 0);
}

}  // namespace quorvex
