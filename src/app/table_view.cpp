#include "app/table_view.h"

#include <GL/gl.h>

#include "layout/table_layout.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/side_box.h"
#include "physics/table.h"
#include "render/look_constants.h"

namespace quorvex {

namespace {

// The paddles point inwards: the right one is the left one turned half round.
constexpr float kLeftPaddleTurnDegrees = 0.0f;
constexpr float kRightPaddleTurnDegrees = 180.0f;
// The collision boxes under the paddles: the left one as translucent as the
// table's walls, the right one opaque. The picture has always shown them so.
constexpr float kLeftFlipperBoxColour[4] = {1, 1, 1, 0.4f};
constexpr float kRightFlipperBoxColour[4] = {1, 1, 1, 1};

void drawFlipper(const FlipperLook& look, const Flipper& flipper) {
    const double boxSize[3] = {flipper.getLength(), flipper.getThickness(), flipper.getThickness()};
    look.draw(flipper.getBodyPosition(), flipper.getBodyRotation(), boxSize, flipper.getPosition(),
              flipper.getRotation());
}

}  // namespace

TableView::TableView(const std::string& images)
    : frame(images + "windows.bmp"),
      leftFlipper(images + "panel.bmp", kLeftPaddleTurnDegrees, kLeftFlipperBoxColour),
      rightFlipper(images + "panel.bmp", kRightPaddleTurnDegrees, kRightFlipperBoxColour),
      bumpers{BumperLook(images + "bumper.bmp"), BumperLook(images + "bumper.bmp"),
              BumperLook(images + "bumper.bmp")},
      ball(images + "ball.bmp") {}

void TableView::draw(const Table& table) const {
    glTranslatef(0, 0, kFrameRaise);
    glRotatef(kFrameTiltDegrees, 1, 0, 0);

    frame.draw(kTableBox.width, kTableBox.length, kTableBox.wallHeight);
    drawFlipper(leftFlipper, table.getLeftFlipper());
    drawFlipper(rightFlipper, table.getRightFlipper());
    for (int i = 0; i < Table::kBumperCount; ++i) {
        const Bumper& bumper = table.getBumper(i);
        bumpers[i].draw(bumper.getPosition(), bumper.getThickness(), bumper.getLength());
    }
    const Ball& tableBall = table.getBall();
    ball.draw(tableBall.getPosition(), tableBall.getRotation(), tableBall.getRadius());
    for (const SideBox* box : {&table.getLeftSideBox(), &table.getRightSideBox()}) {
        sideBox.draw(box->getPosition(), box->getRotation(), SideBox::kSize);
    }
}

}  // namespace quorvex
