#include "physics/physics_world.h"

#include "physics/physics_constants.h"
#include "physics/table_layout.h"

namespace quorvex {

namespace {

// ODE's library-wide state lives from the first world to the last.
int liveWorlds = 0;

struct PlaneSpec {
    double a, b, c, d;  // a*x + b*y + c*z = d, normal into the playfield
};

// The walls sit where the single-precision table sizes put them (widened on
// purpose). In build order: floor, lid, far, right, left, near, two slants.
const double kHalfWidth = static_cast<double>(kTableBox.width * 0.5f);
const double kHalfLength = static_cast<double>(kTableBox.length * 0.5f);
const PlaneSpec kPlanes[PhysicsWorld::kPlaneCount] = {
    {0, 0, 1, 0},
    {0, 0, -1, -static_cast<double>(kTableBox.lidHeight)},
    {0, -1, 0, -kHalfLength},
    {-1, 0, 0, -kHalfWidth},
    {1, 0, 0, -kHalfWidth},
    {0, 1, 0, -kHalfLength},
    {kSlant.normalX, kSlant.normalY, 0, kSlant.distance},
    {-kSlant.normalX, kSlant.normalY, 0, kSlant.distance},
};

}  // namespace

void nearCallback(void* data, dGeomID o1, dGeomID o2) {
    if (data) {
        static_cast<PhysicsWorld*>(data)->handleCollision(o1, o2);
    }
}

PhysicsWorld::PhysicsWorld() {
    if (liveWorlds++ == 0) {
        dInitODE2(0);
    }
    world = dWorldCreate();
    space = dHashSpaceCreate(nullptr);
    gravity[0] = kGravityX;
    gravity[1] = kGravityY;
    gravity[2] = kGravityZ;
    dWorldSetGravity(world, gravity[0], gravity[1], gravity[2]);
    contactGroup = dJointGroupCreate(0);
    dWorldSetCFM(world, kWorldCfm);
    for (int i = 0; i < kPlaneCount; ++i) {
        const PlaneSpec& p = kPlanes[i];
        planes[i] = dCreatePlane(space, p.a, p.b, p.c, p.d);
    }
    hitCount = 0;
}

PhysicsWorld::~PhysicsWorld() {
    dSpaceDestroy(space);  // with every geometry in it
    // The contact group is empty between steps; destroying it frees its
    // storage (the world would not).
    dJointGroupDestroy(contactGroup);
    dWorldDestroy(world);  // with every body and joint
    if (--liveWorlds == 0) {
        dCloseODE();
    }
}

dBodyID PhysicsWorld::createBody() {
    return dBodyCreate(world);
}

dGeomID PhysicsWorld::createSphere(float radius) {
    return dCreateSphere(space, static_cast<double>(radius));
}

dGeomID PhysicsWorld::createBox(float lx, float ly, float lz) {
    return dCreateBox(space, static_cast<double>(lx), static_cast<double>(ly),
                      static_cast<double>(lz));
}

dGeomID PhysicsWorld::createCappedCylinder(float radius, float length) {
    return dCreateCapsule(space, static_cast<double>(radius), static_cast<double>(length));
}

dJointID PhysicsWorld::createFixedJoint() {
    return dJointCreateFixed(world, nullptr);
}

dJointID PhysicsWorld::createHingeJoint() {
    return dJointCreateHinge(world, nullptr);
}

void PhysicsWorld::collide() {
    dSpaceCollide(space, this, &nearCallback);
}

void PhysicsWorld::step(int simulate) {
    collide();
    if (simulate != 0) {
        dWorldQuickStep(world, kStepSeconds);
    }
    dJointGroupEmpty(contactGroup);
}

void PhysicsWorld::getGravity(double out[3]) const {
    dVector3 g;
    dWorldGetGravity(world, g);
    for (int i = 0; i < 3; ++i) {
        out[i] = g[i];
    }
}

double PhysicsWorld::getCfm() const {
    return dWorldGetCFM(world);
}

void PhysicsWorld::getPlaneParams(int index, double out[4]) const {
    dVector4 p;
    dGeomPlaneGetParams(planes[index], p);
    for (int i = 0; i < 4; ++i) {
        out[i] = p[i];
    }
}

void PhysicsWorld::handleCollision(dGeomID o1, dGeomID o2) {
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

    if (involvesBall && collisionSound) {
        collisionSound(partnerClass);
    }

    dSurfaceParameters surface{};
    surface.mu = kContactMu;
    if (partnerClass == dCapsuleClass && involvesBall) {
        surface.mode = dContactBounce;
        surface.bounce = kBumperBounce;
        surface.bounce_vel = kBumperBounceVel;
        ++hitCount;
    } else if (partnerClass == dPlaneClass) {
        surface.mode = dContactApprox1;
    } else {
        surface.mode = dContactBounce;
        surface.bounce = kBoxBounce;
        surface.bounce_vel = kBoxBounceVel;
    }

    dContact contacts[kMaxContacts];
    const int found = dCollide(o1, o2, kMaxContacts, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < found; ++i) {
        contacts[i].surface = surface;
        dJointID contact = dJointCreateContact(world, contactGroup, &contacts[i]);
        dJointAttach(contact, b1, b2);
    }
}

}  // namespace quorvex
