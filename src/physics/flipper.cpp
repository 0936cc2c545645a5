/*
 * Builds a paddle from a body, a hinge to the fixed world and a box, then lets callers reset it or
 * read the hinge back from ODE. The constructor's order matters: the body is placed first, because
 * the hinge anchor is worked out from its position.
 */
#include "physics/flipper.h"

#include "physics/internal/ode_world.h"
#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Flipper::Flipper(PhysicsWorld* physicsWorld, float x, float y, float z)
    : TableObject(physicsWorld) {
    setPosition(x, y, z);
    thickness = kFlipperThickness;
    length = kFlipperLength;

    dJointID hinge = physics->ode().createHingeJoint();
    // The null body stands for the fixed world. Attaching comes before the anchor and axis, which
    // ODE stores relative to the attached bodies.
    dJointAttach(hinge, nullptr, parts().body);
    parts().hinge = hinge;
    dJointSetHingeParam(hinge, dParamLoStop, kFlipperLoStop);
    dJointSetHingeParam(hinge, dParamHiStop, kFlipperHiStop);
    dJointSetHingeParam(hinge, dParamBounce, kFlipperHingeBounce);

    // The hinge sits at the outer end: to the right of a right-hand paddle,
    // to the left otherwise (x = 0 included).
    const double* p = getBodyPosition();
    const double side = x > 0 ? 1.0 : -1.0;
    // Half the length of 0.08 is 0.04, so a paddle at x = 0.04 turns about x = 0.08, and one at
    // -0.04 about -0.08.
    dJointSetHingeAnchor(hinge, p[0] + side * static_cast<double>(length) * 0.5, p[1], p[2]);
    // Angles count from the unturned start orientation.
    dJointSetHingeAxis(hinge, 0, 0, 1);

    dMass mass;
    dMassSetZero(&mass);
    dMassSetBox(&mass, kFlipperDensity, length, thickness, thickness);
    attachShape(parts(), physics->ode().createBox(length, thickness, thickness, PieceKind::Flipper),
                mass);
}

void Flipper::setRest(float angle) {
    setRotationZ(angle);
    stopMotion();
}

void Flipper::getHingeAnchor(double anchor[3]) const {
    // A dVector3 has a fourth, padding element, so ODE must not write straight into the caller's
    // array of three.
    dVector3 a;
    dJointGetHingeAnchor(parts().hinge, a);
    for (int i = 0; i < 3; ++i) {
        anchor[i] = a[i];
    }
}

void Flipper::getHingeAxis(double axis[3]) const {
    dVector3 a;
    dJointGetHingeAxis(parts().hinge, a);
    for (int i = 0; i < 3; ++i) {
        axis[i] = a[i];
    }
}

double Flipper::getLowStop() const {
    return dJointGetHingeParam(parts().hinge, dParamLoStop);
}

double Flipper::getHighStop() const {
    return dJointGetHingeParam(parts().hinge, dParamHiStop);
}

double Flipper::getStopBounce() const {
    return dJointGetHingeParam(parts().hinge, dParamBounce);
}

}  // namespace quorvex
