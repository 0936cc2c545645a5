#include "physics/flipper.h"

#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Flipper::Flipper(PhysicsWorld* physicsWorld, float x, float y, float z)
    : TableObject(physicsWorld) {
    setPosition(x, y, z);
    thickness = kFlipperThickness;
    length = kFlipperLength;

    hinge = attachHinge();
    dJointSetHingeParam(hinge, dParamLoStop, kFlipperLoStop);
    dJointSetHingeParam(hinge, dParamHiStop, kFlipperHiStop);
    dJointSetHingeParam(hinge, dParamBounce, kFlipperHingeBounce);

    // The hinge sits at the outer end: to the right of a right-hand paddle,
    // to the left otherwise (x = 0 included).
    const double* p = getBodyPosition();
    const double side = x > 0 ? 1.0 : -1.0;
    dJointSetHingeAnchor(hinge, p[0] + side * static_cast<double>(length) * 0.5, p[1], p[2]);
    // Angles count from the unturned start orientation.
    dJointSetHingeAxis(hinge, 0, 0, 1);

    dMass mass;
    dMassSetZero(&mass);
    dMassSetBox(&mass, kFlipperDensity, length, thickness, thickness);
    setShape(physics->createBox(length, thickness, thickness), mass);
}

void Flipper::setRest(float angle) {
    setRotationZ(angle);
    stopMotion();
}

void Flipper::syncFromBody() {
    copyPoseFromBody();
}

void Flipper::getHingeAnchor(double anchor[3]) const {
    dVector3 a;
    dJointGetHingeAnchor(hinge, a);
    for (int i = 0; i < 3; ++i) {
        anchor[i] = a[i];
    }
}

void Flipper::getHingeAxis(double axis[3]) const {
    dVector3 a;
    dJointGetHingeAxis(hinge, a);
    for (int i = 0; i < 3; ++i) {
        axis[i] = a[i];
    }
}

double Flipper::getHingeParam(int parameter) const {
    return dJointGetHingeParam(hinge, parameter);
}

}  // namespace quorvex
