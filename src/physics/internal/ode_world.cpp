/*
 * Creates the world's bodies, shapes and joints and decides how touching pieces react. The shapes
 * go into one shared space; nearCallback() passes each candidate pair from it to
 * handleCollision(), which drops pairs that do not interact, notes the ball's partner, chooses a
 * surface and makes the contact joints. Here contacts and contactGroup only grow, so whoever runs
 * the step has to empty them in between.
 */
#include "physics/internal/ode_world.h"

#include "physics/physics_constants.h"

namespace quorvex {

namespace {

// What a geometry's user data points at: the kind of its piece.
const PieceKind kFlipperKind = PieceKind::Flipper;
const PieceKind kSideBoxKind = PieceKind::SideBox;

}  // namespace

PieceKind pieceKindOf(dGeomID geom) {
    // The mark is read before the class because flippers and side boxes are both boxes; by class
    // alone a flipper would count as a side box.
    if (const void* data = dGeomGetData(geom)) {
        return *static_cast<const PieceKind*>(data);
    }
    switch (dGeomGetClass(geom)) {
        case dSphereClass:
            return PieceKind::Ball;
        case dCapsuleClass:
            return PieceKind::Bumper;
        case dBoxClass:
            return PieceKind::SideBox;
        default:
            return PieceKind::Wall;
    }
}

void nearCallback(void* data, dGeomID o1, dGeomID o2) {
    if (data) {
        static_cast<OdeWorld*>(data)->handleCollision(o1, o2);
    }
}

dBodyID OdeWorld::createBody() {
    return dBodyCreate(world);
}

dGeomID OdeWorld::createSphere(float radius) {
    return dCreateSphere(space, static_cast<double>(radius));
}

dGeomID OdeWorld::createBox(float lx, float ly, float lz, PieceKind kind) {
    dGeomID box = dCreateBox(space, static_cast<double>(lx), static_cast<double>(ly),
                             static_cast<double>(lz));
    // ODE keeps the pointer, not a copy, so it must point at constants that outlive the box. A
    // kind other than Flipper is marked as SideBox.
    const PieceKind* mark = kind == PieceKind::Flipper ? &kFlipperKind : &kSideBoxKind;
    dGeomSetData(box, const_cast<PieceKind*>(mark));
    return box;
}

dGeomID OdeWorld::createCapsule(float radius, float length) {
    return dCreateCapsule(space, static_cast<double>(radius), static_cast<double>(length));
}

dJointID OdeWorld::createFixedJoint() {
    return dJointCreateFixed(world, nullptr);
}

dJointID OdeWorld::createHingeJoint() {
    return dJointCreateHinge(world, nullptr);
}

void OdeWorld::handleCollision(dGeomID o1, dGeomID o2) {
    // Only pairs with the ball or a bumper interact: flipper boxes, side boxes
    // and planes pass through one another.
    const bool withBall = (o1 == ballGeom || o2 == ballGeom);
    const bool withCapsule =
        dGeomGetClass(o1) == dCapsuleClass || dGeomGetClass(o2) == dCapsuleClass;
    if (!withBall && !withCapsule) {
        return;
    }

    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    // Pieces held together by a joint do not collide. Contact joints are left out of the test, as
    // they must not stop a pair from colliding. Planes have no body and skip it.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) {
        return;
    }

    dGeomID partner = o1;
    bool involvesBall = false;
    if (dGeomGetClass(o1) == dSphereClass) {
        partner = o2;
        involvesBall = true;
    } else if (dGeomGetClass(o2) == dSphereClass) {
        partner = o1;
        involvesBall = true;
    }
    const int partnerClass = dGeomGetClass(partner);

    if (involvesBall) {
        contacts.push_back(BallContact{pieceKindOf(partner)});
    }

    // ODE reads the bounce fields only when mode has dContactBounce. With dContactApprox1 friction
    // grows with the normal force; otherwise mu is a fixed limit on the friction force.
    dSurfaceParameters surface{};
    surface.mu = kContactMu;
    if (partnerClass == dCapsuleClass && involvesBall) {
        surface.mode = dContactBounce;
        surface.bounce = kBumperBounce;
        surface.bounce_vel = kBumperBounceVel;
    } else if (partnerClass == dPlaneClass) {
        surface.mode = dContactApprox1;
    } else {
        surface.mode = dContactBounce;
        surface.bounce = kBoxBounce;
        surface.bounce_vel = kBoxBounceVel;
    }

    dContact found[kMaxContacts];
    // The stride of sizeof(dContact) makes ODE write each result into the geom member of the next
    // element. Shapes that do not touch give 0, and no joint is made.
    const int count = dCollide(o1, o2, kMaxContacts, &found[0].geom, sizeof(dContact));
    for (int i = 0; i < count; ++i) {
        found[i].surface = surface;
        dJointID contact = dJointCreateContact(world, contactGroup, &found[i]);
        // A null body, as a plane has, ties the contact to the fixed world.
        dJointAttach(contact, b1, b2);
    }
}

// Once bound, the shape takes its position and rotation from the body, so a body placed earlier
// needs no second placing.
void attachShape(PieceBody& piece, dGeomID shape, const dMass& mass) {
    piece.geom = shape;
    dGeomSetBody(shape, piece.body);
    dBodySetMass(piece.body, &mass);
}

}  // namespace quorvex
