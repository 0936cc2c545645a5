// Loads every picture the scene draws, once, in a fixed order: the menu's
// picture, the table's looks, the two overlays. The loading messages on the
// console follow that order.
#include <memory>
#include <string>

#include "app/scene.h"
#include "app/table_view.h"
#include "render/texture.h"

namespace quorvex {

void Scene::loadPictures() {
    // Each picture is stored before the next is started; if one throws, the
    // ones before it stay and the failing one is freed.
    const std::string images = mediaFolder + "images/";
    const std::string menuPicture = images + "gui_bg2.bmp";
    menuBackground = std::make_unique<Texture>(menuPicture);
    printTextureLoaded(menuPicture, menuBackground->getTextureId());
    tableView = std::make_unique<TableView>(images);
    goodLuckOverlay = std::make_unique<Texture>(images + "goodluck.bmp");
    gameOverOverlay = std::make_unique<Texture>(images + "gameover.bmp");
    gameOverOverlay->setAlpha(0);
}

}  // namespace quorvex
