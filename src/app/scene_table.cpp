// Builds every piece of the table and both overlay pictures, once, in a fixed
// order: the loading messages on the console follow that order.
#include <iostream>
#include <memory>
#include <string>

#include "app/scene.h"
#include "physics/ball.h"
#include "physics/bumper.h"
#include "physics/flipper.h"
#include "physics/side_box.h"
#include "physics/table_frame.h"
#include "physics/table_layout.h"
#include "render/texture.h"

namespace quorvex {

void Scene::buildTable() {
    // Each piece is stored before the next is started; if one throws, the
    // ones before it stay and the failing one is freed.
    // The menu's picture is a texture of its own, drawn by the menu screen.
    const std::string images = mediaFolder + "images/";
    const std::string menuPicture = images + "gui_bg2.bmp";
    menuBackground = std::make_unique<Texture>(menuPicture);
    std::cout << "Loading " << menuPicture << " to textureID " << menuBackground->getTextureId()
              << std::flush;
    tableFrame = std::make_unique<TableFrame>(images + "windows.bmp", physics);
    // Single-precision places, as the pieces take them.
    const float flipperX = static_cast<float>(kFlipperX);
    const float flipperY = static_cast<float>(kFlipperY);
    const float flipperZ = static_cast<float>(kFlipperZ);
    leftFlipper =
        std::make_unique<Flipper>(images + "panel.bmp", physics, -flipperX, flipperY, flipperZ);
    rightFlipper =
        std::make_unique<Flipper>(images + "panel.bmp", physics, flipperX, flipperY, flipperZ);
    leftFlipper->setDrawAngle(0);
    rightFlipper->setDrawAngle(180);

    for (std::unique_ptr<Bumper>& bumper : bumpers) {
        bumper = std::make_unique<Bumper>(images + "bumper.bmp", physics);
    }
    for (int i = 0; i < 3; ++i) {
        const TablePlace& start = kBumperStartPlaces[i];
        bumpers[i]->setPosition(start.x, start.y, start.z);
    }

    ball = std::make_unique<Ball>(images + "ball.bmp", physics);

    goodLuckOverlay = std::make_unique<Texture>(images + "goodluck.bmp");
    gameOverOverlay = std::make_unique<Texture>(images + "gameover.bmp");
    gameOverOverlay->setAlpha(0);

    leftSideBox = std::make_unique<SideBox>(physics, -kSideBoxX, kSideBoxBuildY, kSideBoxZ);
    rightSideBox = std::make_unique<SideBox>(physics, kSideBoxX, kSideBoxBuildY, kSideBoxZ);
}

}  // namespace quorvex
