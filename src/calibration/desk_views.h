// Rendered desk views of a known camera, by which the calibration's tests and
// its benchmark measure it: the six game cards laid on the desk by hand, seen
// by a pinhole camera of a chosen focal length (and lens) from placements a
// player would film from.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "calibration/calibration.h"
#include "pose/camera_model.h"
#include "pose/lens_model.h"
#include "pose/pose_types.h"

namespace quorvex::calibrate {

// A card on the desk. Desk frame: x to the player's right, y away from the
// player, z up; metres. The card's printed top points along the desk's +y
// turned by turnDegrees about z.
struct DeskCard {
    int code;
    float size;  // black square's edge, metres
    float x, y;
    float turnDegrees;
};

// Where the camera stands: on a sphere of `distance` about the desk point
// (targetX, targetY, 0), raised elevationDegrees above the desk, turned
// azimuthDegrees about the desk's z axis from the player's seat (0: in front,
// looking away from the player), rolled about its own axis by rollDegrees.
struct CameraPlacement {
    float distance;
    float elevationDegrees;
    float azimuthDegrees;
    float rollDegrees;
    float targetX, targetY;
};

// The game's six cards as a player lays them out: table card in the middle,
// bumper cards around it at odd turns, button cards in front.
const std::vector<DeskCard>& handLaidCards();

// A dozen placements filming the desk from the front, the sides, low and high.
const std::vector<CameraPlacement>& filmingPlacements();

// `count` placements (seeded) from which the cards reach every part of the
// picture, its edges and corners too: closer to the desk, looking past the
// cards to either side, as a player filming for the lens does.
std::vector<CameraPlacement> edgeReachingPlacements(int count, unsigned seed);

// The error of a measured camera's rays against the true camera's, in
// pixels at the true focal length, at every 8th pixel of the middle 90 % of
// the picture (both lenses for the same picture size).
std::vector<double> rayErrorsPx(const LensModel& measured, const LensModel& truth);

// The pose of a desk card in the camera frame of a placement.
MarkerPose cardPoseInCamera(const DeskCard& card, const CameraPlacement& placement);

// A 640 x 480 (or camera.widthPx x camera.heightPx) BGR frame, stored bottom
// row first, of the cards seen from the placement through `camera` on a grey
// desk; with `lens` (for that picture size), through that lens (its
// principal point too, anywhere in the picture), the pinhole of
// camera.focalPx drawn first and bent. `truth` (may be null) receives the
// exact corners of each card drawn whole inside the frame (through the lens
// when there is one).
cv::Mat renderDeskView(const std::vector<DeskCard>& cards, const CameraPlacement& placement,
                       const CameraModel& camera, PictureCards* truth,
                       const LensModel* lens = nullptr);

// Appends each card view as cv::calibrateCamera takes it: the black square's
// corners in the card's frame (metres, in the configured corner order) to
// `object`, and where they were seen (px) to `image`.
void appendOpenCvViews(const PictureCards& cards, std::vector<std::vector<cv::Point3f>>& object,
                       std::vector<std::vector<cv::Point2f>>& image);

}  // namespace quorvex::calibrate
