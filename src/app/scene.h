// What the player sees: GL set-up, the viewport and the camera projection, and
// each frame for the mode the game is in: in a game the camera picture with
// the table over it, the HUD and the overlays; else the menu. The pieces and
// their places belong to the Table, the game's rules (mode, balls, clock,
// score, game over) to GameRules, what the camera saw to the pass's DeskState;
// the scene draws what they hold.
#pragma once

#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>

#include "app/camera_picture.h"
#include "app/game_rules.h"
#include "app/hud.h"
#include "app/menu_screen.h"
#include "app/overlays.h"
#include "pose/camera_model.h"

struct SDL_Window;

namespace quorvex {

class Table;
class TableView;
struct DeskState;

class Scene {
  public:
    // Needs the current GL context it will draw in: sets the menu's GL state
    // for a window of width x height pixels showing the pictures of `camera`
    // (its focal length goes into `projection`, its picture's shape into the
    // viewport). table is not owned and must outlive the Scene.
    Scene(int width, int height, const CameraModel& camera, const Table* table);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The mode drawn, as the rules last announced it (Menu at first).
    Mode getMode() const { return mode; }
    // Follows the game's mode: a game starts with the fade from black; each
    // mode has its GL state (configureGl).
    void showMode(Mode shown);

    // Loads the menu's picture, the table's looks and both overlay pictures
    // from images/ in mediaFolder (ending in '/').
    void loadPictures(const std::string& mediaFolder);
    // Clears, draws the picture for the current mode and swaps. In Game mode
    // `frame` (the camera frame tracked in this pass, stored bottom row
    // first) fills the window with the table over it, on the table card as
    // `desk` places it, and the HUD shows `rules` and `desk`; the menu shows
    // the rules' last result.
    void drawFrame(const cv::Mat& frame, const GameRules& rules, const DeskState& desk);
    // The window whose buffers drawFrame swaps; not owned. Without one
    // drawFrame only flushes (drawing tests read the back buffer).
    void setWindow(SDL_Window* target) { window = target; }
    // Frames drawn (swapped) since the scene was made.
    long getFramesDrawn() const { return framesDrawn; }

    const CameraModel& getCameraModel() const { return cameraModel; }
    // The window is w x h pixels: the picture goes into the largest centred
    // rectangle of its shape (the viewport, with dark bars beside it); sets
    // the mode's projection and the camera `projection` matrix for it.
    void resize(int w, int h);
    const float* getProjection() const { return projection; }
    // The size of the drawn picture (the viewport), and of the whole window.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }

    // The camera picture filling the viewport, and the table over it in the
    // table card's pose while `desk` has it tracked.
    void drawAugmentedView(const cv::Mat& frame, const DeskState& desk);

    // The parts, for the application and the tests.
    Hud& hud() { return heads; }
    Overlays& overlays() { return overPicture; }
    MenuScreen& menu() { return menuScreen; }
    const TableView* getTableView() const { return tableView.get(); }

  private:
    // GL state of the current mode, then resize() with the current size.
    void configureGl();

    float projection[16] = {};
    int width = 640;  // the drawn picture (viewport), pixels
    int height = 480;
    int windowWidth = 640;
    int windowHeight = 480;
    CameraModel cameraModel;
    Mode mode = Mode::Menu;
    const Table* table = nullptr;  // not owned
    SDL_Window* window = nullptr;  // not owned
    CameraPicture cameraPicture;
    MenuScreen menuScreen;
    std::unique_ptr<TableView> tableView;
    Overlays overPicture;
    Hud heads;
    long framesDrawn = 0;
};

}  // namespace quorvex
