#include "physics/table_object.h"

#include "physics/physics_world.h"

namespace quorvex {

TableObject::TableObject(PhysicsWorld* physicsWorld) : physics(physicsWorld) {
    body = physics->createBody();
    dBodySetGravityMode(body, 0);
}

void TableObject::setPosition(double x, double y, double z) {
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = static_cast<float>(z);
    dBodySetPosition(body, x, y, z);
}

void TableObject::setRotationZ(float angle) {
    if (!geom) {
        return;
    }
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 0, 1, static_cast<double>(angle));
    dGeomSetRotation(geom, r);
}

void TableObject::addForce(double fx, double fy, double fz) {
    dBodyAddForce(body, fx, fy, fz);
}

void TableObject::setVelocity(double vx, double vy, double vz) {
    dBodySetLinearVel(body, vx, vy, vz);
}

void TableObject::stopMotion() {
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
}

void TableObject::copyPoseFromBody() {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    position[0] = static_cast<float>(p[0]);
    position[1] = static_cast<float>(p[1]);
    position[2] = 0.0f;
    for (int i = 0; i < 12; ++i) {
        rotation[i] = static_cast<float>(r[i]);
    }
}

void TableObject::syncFromBody() {
    copyPoseFromBody();
    dBodySetPosition(body, static_cast<double>(position[0]), static_cast<double>(position[1]), 0.0);
}

const double* TableObject::getBodyPosition() const {
    return dBodyGetPosition(body);
}

const double* TableObject::getBodyRotation() const {
    return dBodyGetRotation(body);
}

const double* TableObject::getVelocity() const {
    return dBodyGetLinearVel(body);
}

const double* TableObject::getAngularVelocity() const {
    return dBodyGetAngularVel(body);
}

const double* TableObject::getForce() const {
    return dBodyGetForce(body);
}

double TableObject::getMass() const {
    dMass mass;
    dBodyGetMass(body, &mass);
    return mass.mass;
}

bool TableObject::hasGravity() const {
    return dBodyGetGravityMode(body) != 0;
}

int TableObject::getShapeClass() const {
    return geom ? dGeomGetClass(geom) : -1;
}

void TableObject::getShapeSize(double size[3]) const {
    size[0] = size[1] = size[2] = 0.0;
    switch (getShapeClass()) {
        case dBoxClass: {
            dVector3 lengths;
            dGeomBoxGetLengths(geom, lengths);
            size[0] = lengths[0];
            size[1] = lengths[1];
            size[2] = lengths[2];
            break;
        }
        case dSphereClass:
            size[0] = dGeomSphereGetRadius(geom);
            break;
        case dCapsuleClass:
            dGeomCapsuleGetParams(geom, &size[0], &size[1]);
            break;
        default:
            break;
    }
}

void TableObject::setShape(dGeomID shape, const dMass& mass) {
    geom = shape;
    dGeomSetBody(geom, body);
    dBodySetMass(body, &mass);
}

void TableObject::setGravity(bool on) {
    dBodySetGravityMode(body, on ? 1 : 0);
}

dJointID TableObject::attachHinge() {
    dJointID hinge = physics->createHingeJoint();
    dJointAttach(hinge, nullptr, body);
    return hinge;
}

void TableObject::holdFixed() {
    dJointID joint = physics->createFixedJoint();
    dJointAttach(joint, body, nullptr);
}

}  // namespace quorvex
