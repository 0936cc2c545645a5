// Draws the table: each piece from its place and turn in its own look, in the
// order depth and blending need (frame, flippers, bumpers, ball, side boxes).
// Builds the looks, loading their pictures from images/ in a fixed order;
// the loading messages on the console follow that order.
#pragma once

#include <memory>
#include <string>

namespace quorvex {

class Table;
class FrameLook;
class FlipperLook;
class BumperLook;
class BallLook;
class SideBoxLook;

class TableView {
  public:
    static constexpr int kBumperCount = 3;

    // imagesFolder ends in '/'. Needs a current GL context, as does the
    // destructor.
    explicit TableView(const std::string& imagesFolder);
    ~TableView();
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    // With the table marker's pose on the modelview matrix: raises and tilts
    // it onto the table's floor (and leaves it so), then draws every piece.
    void draw(const Table& table) const;

    const FrameLook& getFrameLook() const { return *frame; }
    const FlipperLook& getLeftFlipperLook() const { return *leftFlipper; }
    const FlipperLook& getRightFlipperLook() const { return *rightFlipper; }
    const BumperLook& getBumperLook(int i) const { return *bumpers[i]; }
    const BallLook& getBallLook() const { return *ball; }

  private:
    std::unique_ptr<FrameLook> frame;
    std::unique_ptr<FlipperLook> leftFlipper;
    std::unique_ptr<FlipperLook> rightFlipper;
    std::unique_ptr<BumperLook> bumpers[kBumperCount];
    std::unique_ptr<BallLook> ball;
    std::unique_ptr<SideBoxLook> sideBox;
};

}  // namespace quorvex
