// Draws the table: each piece from its place and turn in its own look, in the
// order depth and blending need (frame, flippers, bumpers, ball, side boxes).
// Builds the looks, loading their pictures from images/ in a fixed order;
// the loading messages on the console follow that order.
#pragma once

#include <string>

#include "physics/table.h"
#include "render/piece_looks.h"

namespace quorvex {

class TableView {
  public:
    // imagesFolder ends in '/'. Needs a current GL context, as does the
    // destructor. The looks are built in the order of their members.
    explicit TableView(const std::string& imagesFolder);

    // With the table marker's pose on the modelview matrix: raises and tilts
    // it onto the table's floor (and leaves it so), then draws every piece.
    void draw(const Table& table) const;

    const FrameLook& getFrameLook() const { return frame; }
    const FlipperLook& getLeftFlipperLook() const { return leftFlipper; }
    const FlipperLook& getRightFlipperLook() const { return rightFlipper; }
    const BumperLook& getBumperLook(int i) const { return bumpers[i]; }
    const BallLook& getBallLook() const { return ball; }

  private:
    FrameLook frame;
    FlipperLook leftFlipper;
    FlipperLook rightFlipper;
    BumperLook bumpers[Table::kBumperCount];
    BallLook ball;
    SideBoxLook sideBox;
};

}  // namespace quorvex
