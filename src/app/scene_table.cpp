// Builds every piece of the table and both overlay pictures, once, in a fixed
// order: the loading messages on the console follow that order.
#include <memory>

#include "app/scene.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "render/texture.h"

namespace quorvex {

void Scene::buildTable() {
    // Each piece is stored before the next is started; if one throws, the
    // ones before it stay and the failing one is freed.
    menuBackground = std::make_unique<TableObject>("../data/images/gui_bg2.bmp", physics);
    tableFrame = std::make_unique<TableFrame>("../data/images/windows.bmp", physics);
    // Single-precision places, as the pieces take them.
    leftFlipper =
        std::make_unique<Flipper>("../data/images/panel.bmp", physics, -0.04f, -0.065f, 0.01f);
    rightFlipper =
        std::make_unique<Flipper>("../data/images/panel.bmp", physics, 0.04f, -0.065f, 0.01f);
    leftFlipper->setDrawAngle(0);
    rightFlipper->setDrawAngle(180);

    for (std::unique_ptr<Bumper>& bumper : bumpers) {
        bumper = std::make_unique<Bumper>("../data/images/bumper.bmp", physics);
    }
    bumpers[0]->setPosition(-0.03f, 0.05f, 0.02f);
    bumpers[1]->setPosition(0.03f, 0.03f, 0.02f);
    bumpers[2]->setPosition(0.03f, 0.0f, 0.02f);

    ball = std::make_unique<Ball>("../data/images/ball.bmp", physics);

    goodLuckOverlay = std::make_unique<Texture>("../data/images/goodluck.bmp");
    gameOverOverlay = std::make_unique<Texture>("../data/images/gameover.bmp");
    gameOverOverlay->setAlpha(0);

    leftSideBox = std::make_unique<SideBox>(physics, -0.08f, -0.065f, 0.01f);
    rightSideBox = std::make_unique<SideBox>(physics, 0.08f, -0.065f, 0.01f);
}

}  // namespace quorvex
