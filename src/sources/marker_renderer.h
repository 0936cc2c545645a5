// Synthetic camera views of printed markers.
//
// Draws a printed marker (6 x 6 cells: black ring, 4 x 4 code cells, white
// quiet zone) lying at a known MarkerPose in front of a pinhole camera (by
// default the designed one: focal length 400 px, principal point at the
// picture centre, a camera point (X, Y, Z) seen at centred u = -f X / Z,
// v = -f Y / Z) into a BGR
// frame stored bottom row first, exactly like the frames every ImageSource
// hands out. Pixel values are exact area averages of the printed sheet over
// each pixel square (pixel (c, r) covers [c - 0.5, c + 0.5] x [r - 0.5, r + 0.5]),
// so edges and corners sit where the geometry puts them to well below a pixel.
//
// The virtual desk, the tracking tests and the tracking benchmark draw with it.
#pragma once

#include <array>
#include <opencv2/core.hpp>

#include "pose/camera_model.h"
#include "pose/pose_math.h"
#include "pose/pose_types.h"

namespace quorvex {

// Colours and margin of a printed sheet.
struct MarkerAppearance {
    cv::Vec3b ink{0, 0, 0};          // black cells (BGR)
    cv::Vec3b paper{255, 255, 255};  // white cells and quiet zone (BGR)
    float quietZoneCells = 1.0f;     // width of the white margin, in cells
};

// Every drawing below takes the camera's focal length from camera.focalPx, in
// pixels of the frame drawn into (its width is not rescaled here); the
// principal point is that frame's centre.

// Stored-frame pixel coordinates (x the column, y the row in storage order) of
// the camera-frame point p. Returns false when p is not in front of the camera
// (z >= -1e-6).
bool projectToPixel(const Vector3& p, cv::Size frameSize, cv::Point2f& pixel,
                    const CameraModel& camera = CameraModel());

// Camera-frame position of the marker-frame point (x, y, 0), in metres.
Vector3 markerPointToCamera(const MarkerPose& pose, float x, float y);

// Stored-frame pixel coordinates of the four corners of the black square
// (edge edgeLength): model corners 0..3 = printed top-left, bottom-left,
// bottom-right, top-right. False when one of them is not in front of the camera.
bool markerCorners(const MarkerPose& pose, float edgeLength, cv::Size frameSize,
                   cv::Point2f corners[4], const CameraModel& camera = CameraModel());

// Draws the printed marker `code` (bit 15 - 4(r - 1) - (c - 1) black for inner
// cell row r, column c counted from the printed top-left) with black-square
// edge `edgeLength` metres at `pose` over whatever `frame` (CV_8UC3, stored
// bottom row first) already holds. Writes the true corners as markerCorners
// does. Returns false and draws nothing when any part of the sheet is not in
// front of the camera. Parts outside the frame are clipped.
bool renderMarker(cv::Mat& frame, int code, float edgeLength, const MarkerPose& pose,
                  cv::Point2f corners[4], const MarkerAppearance& look = MarkerAppearance(),
                  const CameraModel& camera = CameraModel());

// Corners of a width x height rectangle (pixels) centred at `centre` and
// turned by angleRadians, going round it. For clutter in test scenes.
std::array<cv::Point2f, 4> turnedRectangle(cv::Point2f centre, float width, float height,
                                           float angleRadians);

// Fills the convex quadrilateral `quad` (stored-frame pixel coordinates, either
// orientation) with `colour`, weighting each pixel by the exact fraction of its
// square that the quadrilateral covers. For clutter and hands in test scenes.
void fillConvexQuad(cv::Mat& frame, const cv::Point2f quad[4], const cv::Vec3b& colour);

// Gaussian blur with standard deviation sigma pixels (nothing when sigma <= 0).
void blurFrame(cv::Mat& frame, double sigma);
// Adds zero-mean Gaussian noise of standard deviation sigma grey levels to
// every channel, saturating at 0 and 255 (nothing when sigma <= 0).
void addNoise(cv::Mat& frame, double sigma, cv::RNG& rng);

// A marker in front of the camera: centre at (x, y, -distance) metres, turned
// in its own plane by rollRadians (about its z axis), then tilted by
// tiltRadians about the in-plane axis at tiltAxisRadians from its x axis.
MarkerPose viewPose(float x, float y, float distance, float rollRadians, float tiltRadians,
                    float tiltAxisRadians);

}  // namespace quorvex
