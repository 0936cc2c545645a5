// ODE's objects behind PhysicsWorld and the pieces. Only physics' own sources
// and its white-box tests include this header: the interface of physics
// (physics_world.h, table_object.h, the pieces, table.h) names no ODE type.
#pragma once

#include <ode/ode.h>

#include <vector>

#include "physics/ball_contact.h"

namespace quorvex {

// The world's ODE objects: world, hash space (with every geometry), the
// contact group of one step, the bounding planes, the ball's geometry, and
// the ball's contacts of the last collision pass.
struct OdeWorld {
    static constexpr int kPlaneCount = 8;

    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    dGeomID planes[kPlaneCount] = {};
    dGeomID ballGeom = nullptr;
    std::vector<BallContact> contacts;

    // New bodies, geometries (in the space, each marked with the kind of
    // piece it belongs to) and joints; all stay the world's.
    dBodyID createBody();
    dGeomID createSphere(float radius);  // a ball
    dGeomID createBox(float lx, float ly, float lz, PieceKind kind);
    dGeomID createCapsule(float radius, float length);  // a bumper
    dJointID createFixedJoint();
    dJointID createHingeJoint();

    // Collision rules for one candidate pair, in the order ODE passes them:
    // contact joints where the pair interacts, and a BallContact for every
    // pair with the ball.
    void handleCollision(dGeomID o1, dGeomID o2);
};

// The kind a geometry was marked with; a geometry made outside OdeWorld
// counts by its class (sphere: ball, capsule: bumper, box: side box, else a
// wall).
PieceKind pieceKindOf(dGeomID geom);

// ODE's near callback: data is the OdeWorld (ignored when null).
void nearCallback(void* data, dGeomID o1, dGeomID o2);

// A piece's ODE parts: its body, its one geometry (or none), and a flipper's
// hinge. Body, geometry and joint belong to the world.
struct PieceBody {
    dBodyID body = nullptr;
    dGeomID geom = nullptr;
    dJointID hinge = nullptr;
};

// Gives the piece its one geometry and the mass that goes with it.
void attachShape(PieceBody& piece, dGeomID shape, const dMass& mass);

}  // namespace quorvex
