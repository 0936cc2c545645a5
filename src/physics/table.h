// The table in the world: builds and owns every piece, in the layout's order
// and places, and puts flippers, bumpers and side boxes where they belong in
// each tracked pass (bumpers on their cards).
#pragma once

#include <memory>

#include "physics/bumper_cards.h"
#include "physics/physics_random.h"

namespace quorvex {

class PhysicsWorld;
class Flipper;
class Bumper;
class SideBox;
class Ball;

class Table {
  public:
    static constexpr int kBumperCount = kBumperCardCount;

    // Builds the pieces in physics (not owned; it must outlive the table).
    // random gives the ball's reset places; empty: drawSolverRandom, the
    // game's own sequence.
    explicit Table(PhysicsWorld* physics, UniformRandom random = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Per-pass placement, after the physics steps, while the table card is
    // tracked: the ball's pose is read from its body (and the body put back
    // on the floor), flippers and side boxes go back to their places, each
    // bumper to its card's place on the table in this pass (or held where
    // its card was last seen).
    void update(const BumperCardPlaces& cards);
    // The ball at its reset place: x = kBallResetXSpread times the next
    // random number, so in [0, 0.01). Its speed stays.
    void putBallBack();

    Flipper& getLeftFlipper() const { return *leftFlipper; }
    Flipper& getRightFlipper() const { return *rightFlipper; }
    Bumper& getBumper(int i) const { return *bumpers[i]; }
    Ball& getBall() const { return *ball; }
    SideBox& getLeftSideBox() const { return *leftSideBox; }
    SideBox& getRightSideBox() const { return *rightSideBox; }

  private:
    UniformRandom random;
    std::unique_ptr<Flipper> leftFlipper;
    std::unique_ptr<Flipper> rightFlipper;
    std::unique_ptr<Bumper> bumpers[kBumperCount];
    std::unique_ptr<Ball> ball;
    std::unique_ptr<SideBox> leftSideBox;
    std::unique_ptr<SideBox> rightSideBox;
    // Where each bumper's card was last seen (`seen` once it was).
    BumperCardPlaces lastCardPlaces;
};

}  // namespace quorvex
