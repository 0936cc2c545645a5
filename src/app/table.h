// The table in the world: builds and owns every piece, in the layout's order
// and places, and puts flippers, bumpers and side boxes where they belong in
// each tracked frame (bumpers on their cards).
#pragma once

#include <memory>

#include "physics/bumper_cards.h"
#include "pose/pose_types.h"

namespace quorvex {

class PhysicsWorld;
class TableFrame;
class Flipper;
class Bumper;
class SideBox;
class Ball;

class Table {
  public:
    static constexpr int kBumperCount = kBumperCardCount;

    // Builds the pieces in physics (not owned; it must outlive the table).
    explicit Table(PhysicsWorld* physics);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Per-frame placement, after the physics step, while the table card is
    // tracked: the ball's pose is taken from its body ("ball is out!" on the
    // standard output while it is off the table), flippers and side boxes go
    // back to their places, each bumper to its card's place on the table in
    // this pass (or held where its card was last seen).
    void update(const BumperCardPlaces& cards);
    // The ball at rest at its reset place: x at random in [0, 0.01).
    void putBallBack();

    TableFrame& getFrame() const { return *frame; }
    Flipper& getLeftFlipper() const { return *leftFlipper; }
    Flipper& getRightFlipper() const { return *rightFlipper; }
    Bumper& getBumper(int i) const { return *bumpers[i]; }
    Ball& getBall() const { return *ball; }
    SideBox& getLeftSideBox() const { return *leftSideBox; }
    SideBox& getRightSideBox() const { return *rightSideBox; }

  private:
    std::unique_ptr<TableFrame> frame;
    std::unique_ptr<Flipper> leftFlipper;
    std::unique_ptr<Flipper> rightFlipper;
    std::unique_ptr<Bumper> bumpers[kBumperCount];
    std::unique_ptr<Ball> ball;
    std::unique_ptr<SideBox> leftSideBox;
    std::unique_ptr<SideBox> rightSideBox;
    // Where each bumper's card was last seen (table frame, metres), once it was.
    Vector3 bumperPlaces[kBumperCount];
    bool bumperPlaced[kBumperCount] = {false, false, false};
};

}  // namespace quorvex
