// The virtual desk: an ImageSource that films a desk with the game's printed
// cards laid out as a player would lay them, through the program's own camera
// model (by default the designed focal length of 400 px; principal point at
// the picture centre), at 640 x 480. Selected with --virtual; lets anyone play without a webcam or
// a printer, and is what the end-to-end tests run on.
//
// Layout: each card lies where the game's cards table (cards/game_cards.h)
// puts it, in the table marker's frame (metres; x to the player's right, y
// away from the player, z up from the desk): the table card at the origin,
// the three bumper cards beside and above it on the table area, the two
// button cards in front of the table at the player's left and right. The
// player sits at the table's -y edge, which faces the camera and is at the
// bottom of the picture.
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cards/marker_list.h"
#include "pose/camera_model.h"
#include "pose/pose_types.h"
#include "sources/desk_hand.h"
#include "sources/desk_light.h"
#include "sources/frame_pacer.h"
#include "sources/image_source.h"
#include "sources/lens_pictures.h"

namespace quorvex {

class VirtualDesk : public ImageSource {
  public:
    static constexpr double kFramesPerSecond = 30.0;

    // Cards of the markers configured in the marker file `markerFile` (read
    // with the tracker's own reader, so its errors are thrown unchanged:
    // MarkerConfigError).
    // focalPx: the filming camera's focal length (the desk is 640 wide).
    // framesPerSecond: the filming camera's rate; frame k shows the desk
    // k / framesPerSecond seconds after the start, paced or not.
    explicit VirtualDesk(const std::string& markerFile, bool paced = true,
                         float focalPx = CameraModel::kDesignedFocalPx,
                         double framesPerSecond = kFramesPerSecond);
    // Cards of the given markers (code and size; gameCardEntries() for the
    // game's six at their printed sizes). Codes that are not among the
    // game's six have no place on the desk and are left out; game codes
    // missing from the list are not drawn.
    explicit VirtualDesk(const std::vector<MarkerFileEntry>& markers, bool paced = true,
                         float focalPx = CameraModel::kDesignedFocalPx,
                         double framesPerSecond = kFramesPerSecond);

    bool isLive() const override { return true; }
    // Waits for the next frame time (30 per second unless unpaced or given
    // another rate), then renders the desk at the next desk time. Frame k
    // shows the desk k / rate seconds after the start, however fast frames
    // are taken.
    const cv::Mat& grabFrame() override;

    // A hand covers the left / right button card while set (the game sets
    // these while the Left / Right arrow key is held): the player's left /
    // right hand and forearm come in from the player's side, the palm on the
    // button card, the fingertips over the near corner of the table card, so
    // that the table card is held partly under the hand.
    void setButtonsHidden(bool left, bool right);
    // From the next frame on, the desk is filmed through a lens of OpenCV's
    // radial terms k1 and k2 (0, 0: none, the default) centred on the
    // picture, of the desk camera's focal length: what a webcam's lens shows.
    // False, and nothing changes, for a lens that folds the picture over.
    // The truth's corners are then where the lens shows them; the hands are
    // where the pinhole would show them.
    bool setLens(double k1, double k2);
    // The room's light from the next frame on (Normal at first).
    void setLight(DeskLight kind) { light = kind; }
    DeskLight getLight() const { return light; }
    // For tests: a card moved by (dx, dy) metres on the desk (table frame)
    // from where it lies, and a card taken off the desk (no longer drawn; it
    // has no truth until it is put back). Codes not on the desk are ignored.
    void setCardShift(int code, float dx, float dy);
    void setCardRemoved(int code, bool removed);
    // The desk time (seconds) of the next frame rendered.
    void setTime(double seconds);
    double nextFrameTime() const;
    // Frames per second of the filming camera (the desk time between frames).
    double framesPerSecond() const override { return deskFramesPerSecond; }
    // The clock the pacing waits on (tests give one that jumps).
    void setPacingClock(PacingClock clock) { pacer.setClock(std::move(clock)); }

    // Truth of the frame rendered last: the pose of a card in the camera
    // frame and the stored-frame pixels of its black square's corners (model
    // corners 0..3). False for codes not on the desk or hidden by a hand.
    bool cardPose(int code, MarkerPose& pose) const;
    bool cardCorners(int code, cv::Point2f corners[4]) const;
    // The hands drawn in the frame rendered last (none, one or two), in
    // stored-frame pixels; handMask() of one gives the pixels it covers.
    const std::vector<HandPlacement>& handsShown() const { return hands; }

  private:
    struct Card {
        int code = 0;
        float size = 0.0f;
        float x = 0.0f, y = 0.0f;  // resting place on the desk, table frame (m)
        float turn = 0.0f;         // in-plane turn on the desk (radians)
        float slideX = 0.0f, slideY = 0.0f, slidePeriod = 0.0f, slidePhase = 0.0f;
        int hiddenBy = 0;                    // 0: never hidden, 1: left hand, 2: right hand
        float shiftX = 0.0f, shiftY = 0.0f;  // setCardShift (m, table frame)
        bool removed = false;                // setCardRemoved
        cv::Mat sheet;                // the printed card, pre-rendered, stored bottom row first
        cv::Point2f sheetCorners[4];  // black square corners in `sheet`
        MarkerPose pose;              // in the frame rendered last
        cv::Point2f corners[4];       // in the frame rendered last
        bool seen = false;            // in the frame rendered last
    };

    void build(const std::vector<MarkerFileEntry>& markers, bool paced, float focalPx,
               double framesPerSecond);
    void renderDesk(double t);
    MarkerPose tablePose(double t) const;
    // Draws the card and returns true when it is seen (on the desk, in front
    // of the camera, not under a hand).
    bool drawCard(Card& card, const MarkerPose& table, double t);
    HandPlacement handOver(const Card& button, const MarkerPose& table) const;
    const Card* seenCard(int code) const;

    std::vector<Card> cards;
    CameraModel camera;                // filming the desk
    cv::Mat background;                // the empty desk, rendered once
    float tableSize = 0.0f;            // the table card's black square (m), 0 if not on the desk
    std::vector<HandPlacement> hands;  // in the frame rendered last
    long frameIndex = 0;
    bool leftHidden = false;
    bool rightHidden = false;
    DeskLight light = DeskLight::Normal;
    // With a lens: the pinhole camera and background of the wider canvas
    // drawn first, and the canvas itself.
    std::unique_ptr<LensBending> lens;
    CameraModel pinholeCamera;
    cv::Mat pinholeBackground, canvas;
    double deskFramesPerSecond = kFramesPerSecond;
    FramePacer pacer{0.0};
};

}  // namespace quorvex
