/*
 * Builds the table's pieces in the physics world and, pass by pass, puts the flippers, bumpers and
 * side boxes where they belong. update sets a piece's place first and calls its syncFromBody after
 * that, so the sync follows the correction. The ball is only synced there; putBallBack is what
 * moves it.
 */
#include "app/table.h"

#include <cstddef>
#include <iostream>

#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/physics_world.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "physics/table_layout.h"

namespace quorvex {

Table::Table(PhysicsWorld* physics) {
    frame = std::make_unique<TableFrame>(physics);
    // Single-precision places, as the pieces take them.
    const float flipperX = static_cast<float>(kFlipperX);
    const float flipperY = static_cast<float>(kFlipperY);
    const float flipperZ = static_cast<float>(kFlipperZ);
    leftFlipper = std::make_unique<Flipper>(physics, -flipperX, flipperY, flipperZ);
    rightFlipper = std::make_unique<Flipper>(physics, flipperX, flipperY, flipperZ);
    for (int i = 0; i < kBumperCount; ++i) {
        const TablePlace& start = kBumperStartPlaces[i];
        bumpers[i] = std::make_unique<Bumper>(physics);
        // A starting place only: until its card is first seen, update neither moves nor holds a
        // bumper.
        bumpers[i]->setPosition(start.x, start.y, start.z);
    }
    ball = std::make_unique<Ball>(physics);
    // Both boxes are built at kSideBoxBuildY; update moves them to kSideBoxY and gives them their
    // turn.
    leftSideBox = std::make_unique<SideBox>(physics, -kSideBoxX, kSideBoxBuildY, kSideBoxZ);
    rightSideBox = std::make_unique<SideBox>(physics, kSideBoxX, kSideBoxBuildY, kSideBoxZ);
}

// Defaulted here because the header only forward-declares the pieces, and unique_ptr needs their
// full types to delete them.
Table::~Table() = default;

void Table::putBallBack() {
    ball->setPosition(dRandReal() * kBallResetXSpread, kBallResetY, kBallResetZ);
}

void Table::update(const BumperCardPlaces& cards) {
    ball->syncFromBody();
    if (!ball->isOnTable()) {
        std::cout << "ball is out!";
    }

    leftFlipper->setPosition(-kFlipperX, kFlipperY, kFlipperZ);
    rightFlipper->setPosition(kFlipperX, kFlipperY, kFlipperZ);
    leftFlipper->syncFromBody();
    rightFlipper->syncFromBody();

    for (int i = 0; i < kBumperCount; ++i) {
        const BumperCardPlace& card = cards[static_cast<std::size_t>(i)];
        if (card.seen) {
            bumpers[i]->setPosition(card.x, card.y, card.z);
            bumperPlaces[i] = Vector3{card.x, card.y, card.z};
            // From now on a pass without the card holds the bumper at this place.
            bumperPlaced[i] = true;
        } else if (bumperPlaced[i]) {
            // Its card is not seen: the bumper stays where the card was last.
            // Its body is free, and a ball that hit it would push it across
            // the table pass after pass; so it is held there, at rest.
            bumpers[i]->setPosition(bumperPlaces[i].x, bumperPlaces[i].y, bumperPlaces[i].z);
            bumpers[i]->stopMotion();
        }
    }
    // Runs over all bumpers, also one whose card was never seen.
    for (auto& bumper : bumpers) {
        bumper->syncFromBody();
    }

    leftSideBox->setPosition(-kSideBoxX, kSideBoxY, kSideBoxZ);
    rightSideBox->setPosition(kSideBoxX, kSideBoxY, kSideBoxZ);
    // The two boxes take opposite turns, as mirror images of each other.
    leftSideBox->setRotationZ(kSideBoxTurnRad);
    rightSideBox->setRotationZ(-kSideBoxTurnRad);
    leftSideBox->syncFromBody();
    rightSideBox->syncFromBody();
}

}  // namespace quorvex
