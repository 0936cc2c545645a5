#include "physics/table.h"

#include <cstddef>

#include "layout/table_layout.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/internal/ode_world.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"

namespace quorvex {

namespace {

// A still body at the origin, held by a fixed joint, in no collision: it
// moves nothing. ODE's quick step draws the order in which it relaxes each
// island's constraints from the library's one generator, which also gives
// the ball's reset places; this body's island takes its draws in every step,
// and every game played and recorded so far (the pictures test's session
// among them) was played with those draws. Built first, as it always was.
void holdSolverAnchor(PhysicsWorld& physics) {
    OdeWorld& ode = physics.ode();
    dBodyID anchor = ode.createBody();
    dBodySetGravityMode(anchor, 0);
    dJointID hold = ode.createFixedJoint();
    // Attached at the origin with the joint's own default offset, as built
    // since the first game.
    dJointAttach(hold, anchor, nullptr);
}

}  // namespace

Table::Table(PhysicsWorld* physics, UniformRandom randomSource)
    : random(randomSource ? std::move(randomSource) : UniformRandom(drawSolverRandom)) {
    holdSolverAnchor(*physics);
    // Single-precision places, as the pieces take them.
    const float flipperX = static_cast<float>(kFlipperX);
    const float flipperY = static_cast<float>(kFlipperY);
    const float flipperZ = static_cast<float>(kFlipperZ);
    leftFlipper = std::make_unique<Flipper>(physics, -flipperX, flipperY, flipperZ);
    rightFlipper = std::make_unique<Flipper>(physics, flipperX, flipperY, flipperZ);
    for (int i = 0; i < kBumperCount; ++i) {
        const TablePlace& start = kBumperStartPlaces[i];
        bumpers[i] = std::make_unique<Bumper>(physics);
        bumpers[i]->setPosition(start.x, start.y, start.z);
    }
    ball = std::make_unique<Ball>(physics);
    leftSideBox = std::make_unique<SideBox>(physics, -kSideBoxX, kSideBoxBuildY, kSideBoxZ);
    rightSideBox = std::make_unique<SideBox>(physics, kSideBoxX, kSideBoxBuildY, kSideBoxZ);
}

Table::~Table() = default;

void Table::putBallBack() {
    ball->setPosition(random() * kBallResetXSpread, kBallResetY, kBallResetZ);
}

void Table::update(const BumperCardPlaces& cards) {
    ball->readPoseFromBody();
    ball->putBodyOnFloor();

    // The flippers' bodies stay at their hinges' height: only read.
    leftFlipper->setPosition(-kFlipperX, kFlipperY, kFlipperZ);
    rightFlipper->setPosition(kFlipperX, kFlipperY, kFlipperZ);
    leftFlipper->readPoseFromBody();
    rightFlipper->readPoseFromBody();

    for (std::size_t i = 0; i < cards.size(); ++i) {
        Bumper& bumper = *bumpers[i];
        BumperCardPlace& last = lastCardPlaces[i];
        if (cards[i].seen) {
            last = cards[i];
            bumper.setPosition(last.x, last.y, last.z);
        } else if (last.seen) {
            // Its card is not seen: the bumper stays where the card was last.
            // Its body is free, and a ball that hit it would push it across
            // the table pass after pass; so it is held there, at rest.
            bumper.setPosition(last.x, last.y, last.z);
            bumper.stopMotion();
        }
    }
    for (auto& bumper : bumpers) {
        bumper->readPoseFromBody();
        bumper->putBodyOnFloor();
    }

    leftSideBox->setPosition(-kSideBoxX, kSideBoxY, kSideBoxZ);
    rightSideBox->setPosition(kSideBoxX, kSideBoxY, kSideBoxZ);
    leftSideBox->setRotationZ(kSideBoxTurnRad);
    rightSideBox->setRotationZ(-kSideBoxTurnRad);
    for (SideBox* box : {leftSideBox.get(), rightSideBox.get()}) {
        box->readPoseFromBody();
        box->putBodyOnFloor();
    }
}

}  // namespace quorvex
