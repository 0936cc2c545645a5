#include "physics/physics_world.h"

#include "layout/table_layout.h"
#include "physics/internal/ode_world.h"
#include "physics/physics_constants.h"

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
static_assert(OdeWorld::kPlaneCount == PhysicsWorld::kPlaneCount, "one count of planes");

// Enough for every pair of the table in one pass without a reallocation.
constexpr std::size_t kContactsReserved = 32;

}  // namespace

PhysicsWorld::PhysicsWorld() : odeWorld(std::make_unique<OdeWorld>()) {
    if (liveWorlds++ == 0) {
        dInitODE2(0);
    }
    OdeWorld& w = *odeWorld;
    w.world = dWorldCreate();
    w.space = dHashSpaceCreate(nullptr);
    dWorldSetGravity(w.world, kGravityX, kGravityY, kGravityZ);
    w.contactGroup = dJointGroupCreate(0);
    dWorldSetCFM(w.world, kWorldCfm);
    for (int i = 0; i < kPlaneCount; ++i) {
        const PlaneSpec& p = kPlanes[i];
        w.planes[i] = dCreatePlane(w.space, p.a, p.b, p.c, p.d);
    }
    w.contacts.reserve(kContactsReserved);
}

PhysicsWorld::~PhysicsWorld() {
    OdeWorld& w = *odeWorld;
    dSpaceDestroy(w.space);  // with every geometry in it
    // The contact group is empty between steps; destroying it frees its
    // storage (the world would not).
    dJointGroupDestroy(w.contactGroup);
    dWorldDestroy(w.world);  // with every body and joint
    if (--liveWorlds == 0) {
        dCloseODE();
    }
}

void PhysicsWorld::collide() {
    odeWorld->contacts.clear();
    dSpaceCollide(odeWorld->space, odeWorld.get(), &nearCallback);
}

void PhysicsWorld::step(int simulate) {
    collide();
    if (simulate != 0) {
        dWorldQuickStep(odeWorld->world, kStepSeconds);
    }
    dJointGroupEmpty(odeWorld->contactGroup);
}

const std::vector<BallContact>& PhysicsWorld::ballContacts() const {
    return odeWorld->contacts;
}

bool PhysicsWorld::hasBall() const {
    return odeWorld->ballGeom != nullptr;
}

void PhysicsWorld::getGravity(double out[3]) const {
    dVector3 g;
    dWorldGetGravity(odeWorld->world, g);
    for (int i = 0; i < 3; ++i) {
        out[i] = g[i];
    }
}

double PhysicsWorld::getCfm() const {
    return dWorldGetCFM(odeWorld->world);
}

void PhysicsWorld::getPlaneParams(int index, double out[4]) const {
    dVector4 p;
    dGeomPlaneGetParams(odeWorld->planes[index], p);
    for (int i = 0; i < 4; ++i) {
        out[i] = p[i];
    }
}

double drawSolverRandom() {
    return dRandReal();
}

void seedSolverRandom(unsigned long seed) {
    dRandSetSeed(seed);
}

}  // namespace quorvex
