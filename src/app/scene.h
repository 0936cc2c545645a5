// What the player sees: GL set-up, the camera picture, the table over it, the
// HUD, the menu and the overlays, for the mode the game is in. The pieces and
// their places belong to the Table, the game's rules (mode, balls, clock,
// score, game over) to GameRules; the scene draws what they hold.
#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>

#include "app/card_strip.h"
#include "app/game_rules.h"
#include "app/hud_layout.h"
#include "cards/game_cards.h"
#include "pose/camera_model.h"
#include "pose/pose_types.h"

struct SDL_Window;

namespace quorvex {

class ScoreBoard;
class Table;
class TableView;
class Texture;
struct DeskState;
struct MarkerPose;

class Scene {
  public:
    // table is not owned and must outlive the Scene.
    Scene(int width, int height, const Table* table);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The mode drawn, as the rules last announced it (Menu at first).
    Mode getMode() const { return mode; }
    // Follows the game's mode: a game starts with the fade from black; each
    // mode has its GL state (configureGl).
    void showMode(Mode shown);

    // Loads the menu's picture, the table's looks and both overlay pictures
    // from images/ in the media folder; needs a GL context.
    void loadPictures();
    // The folder holding images/, ending in '/'; "../data/" unless set.
    void setMediaFolder(const std::string& folder) { mediaFolder = folder; }
    // Clears, draws the picture for the current mode and swaps. In Game mode
    // `frame` (the camera frame tracked in this pass, stored bottom row
    // first) fills the window with the table over it, on the table card as
    // `desk` places it, and the HUD shows `rules` and `desk`; the menu shows
    // the rules' last result.
    void drawFrame(const cv::Mat& frame, const GameRules& rules, const DeskState& desk);
    // The window whose buffers drawFrame swaps; not owned. Without one
    // drawFrame only flushes (drawing tests read the back buffer).
    void setWindow(SDL_Window* target) { window = target; }

    // GL state of the current mode, then resize() with the current size.
    void configureGl();
    // The camera whose pictures are drawn (by default the designed 640 x 480
    // at 400 px): its focal length goes into `projection`, its picture's
    // shape into the viewport. Applies at once.
    void setCameraModel(const CameraModel& model);
    const CameraModel& getCameraModel() const { return cameraModel; }

    // The window is w x h pixels: the picture goes into the largest centred
    // rectangle of its shape (the viewport, with dark bars beside it); sets
    // the mode's projection and the camera `projection` matrix for it.
    void resize(int w, int h);

    // Read access for the program's tests and tools.
    const float* getProjection() const { return projection; }
    // The size of the drawn picture (the viewport), and of the whole window.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }
    float getFadeLevel() const { return fadeLevel; }
    float getMaskAlpha() const { return maskAlpha; }
    Texture* getGoodLuckOverlay() const { return goodLuckOverlay.get(); }
    Texture* getGameOverOverlay() const { return gameOverOverlay.get(); }
    Texture* getMenuBackground() const { return menuBackground.get(); }
    const TableView* getTableView() const { return tableView.get(); }

    // Drawing steps of one frame (also driven directly by the drawing tests).
    void drawAugmentedView(const cv::Mat& frame, const DeskState& desk);
    // 8-bit BGR or grey frames; a frame of any other kind draws nothing.
    void drawCameraImage(const cv::Mat& frame);
    void applyPose(MarkerPose pose);
    void drawFadeMask();
    void drawMaskQuad();
    void drawHud(const GameRules& rules, const DeskState& desk);
    void drawMenuScreen(const GameRules& rules);
    // The strip of the six cards at the picture's bottom right, lit as the
    // desk shows them.
    void drawCardStrip(const DeskState& desk);
    // Over the picture in a game: "Paused", the table card's hint, and "New
    // record!" with the game-over picture.
    void drawGameNotes(const GameRules& rules);
    // The menu's best five games, beside the last one.
    void drawBestGames(int lastGameRightPx);

    // The best games the menu lists; not owned (none: no list).
    void setScoreBoard(const ScoreBoard* board) { scores = board; }
    // Whether the table card's hint shows (the application's TableCardWatch).
    void setTableHintShown(bool shown) { tableHintShown = shown; }
    bool isTableHintShown() const { return tableHintShown; }
    // Where the last drawHud put the card strip's boxes and what they showed.
    const CardStripLayout& getCardStripLayout() const { return cardStrip; }
    const CardLights& getCardStripLights() const { return cardStripLights; }
    // Frames drawn (swapped) since the scene was made.
    long getFramesDrawn() const { return framesDrawn; }
    // Current-colour bitmap text at a raster position, in the font for a
    // picture drawn pictureHeightPx high (the designed 8x13 font at 480).
    static void drawText(float x, float y, float z, const char* text, int pictureHeightPx = 480);
    // The same in a given font; and a text's width in pixels in that font.
    static void drawTextInFont(float x, float y, float z, const char* text, HudFont font);
    static int textWidth(HudFont font, const char* text);

    // The binarisation threshold (its level, or that it is automatic) shows
    // on the HUD for TimedNotice::kShownMs from nowMs, an SDL_GetTicks time:
    // the keys that change it call this.
    void showThresholdNotice(std::uint32_t nowMs) { thresholdNotice.show(nowMs); }
    bool isThresholdNoticeVisible(std::uint32_t nowMs) const {
        return thresholdNotice.isVisible(nowMs);
    }
    // Where the last drawHud put the banner's texts, and the threshold
    // notice's place and font (xPx < 0 when it was not drawn).
    const HudLayout& getHudLayout() const { return hudLayout; }
    HudPlace getThresholdPlace() const { return thresholdPlace; }
    HudFont getThresholdFont() const { return thresholdFont; }
    // The HUD's time format: "%010.3f" of the seconds.
    static void formatTime(char (&out)[30], float seconds);

  private:
    std::string mediaFolder = "../data/";
    float projection[16] = {};
    int width = 640;  // the drawn picture (viewport), pixels
    int height = 480;
    int windowWidth = 640;
    int windowHeight = 480;
    CameraModel cameraModel;
    Mode mode = Mode::Menu;
    float fadeLevel = 0.0f;
    float fadeStep = 0.1f;
    std::unique_ptr<Texture> menuBackground;  // released before deletion
    float maskAlpha = 0.0f;
    std::unique_ptr<TableView> tableView;
    std::unique_ptr<Texture> goodLuckOverlay;  // released before deletion
    std::unique_ptr<Texture> gameOverOverlay;  // released before deletion
    const Table* table = nullptr;              // not owned
    SDL_Window* window = nullptr;              // not owned
    TimedNotice thresholdNotice;
    HudLayout hudLayout;
    HudPlace thresholdPlace{-1, -1};
    HudFont thresholdFont = HudFont::Helvetica10;
    const ScoreBoard* scores = nullptr;  // not owned
    bool tableHintShown = false;
    CardStripLayout cardStrip;
    CardLights cardStripLights;
    long framesDrawn = 0;
};

}  // namespace quorvex
