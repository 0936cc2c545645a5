// Pictures through the lens and back: bending a pinhole's picture into what
// a webcam's lens shows (the virtual desk with --lens, the tests' lens
// sets), and straightening a webcam's picture into the pinhole the game
// draws with. Both remap through tables made once per lens and picture size.
//
// Pixels are stored-frame pixels (bottom row first); the pinhole is centred
// on the picture with the focal length given (camera_model.h).
#pragma once

#include <opencv2/core.hpp>

#include "pose/camera_model.h"
#include "pose/lens_model.h"

namespace quorvex {

// The raw picture of a lens, made from a larger pinhole picture (the canvas)
// that holds everything the lens takes in: barrel distortion squeezes a wide
// view into the picture.
class LensBending {
  public:
    // `lens` for the raw picture (its widthPx x heightPx); focalPx is the
    // canvas pinhole's focal length. The canvas is at most four times the
    // picture's side; a lens that folds over inside the picture is the
    // caller's to refuse (LensModel::foldsWithinPicture).
    LensBending(const LensModel& lens, double focalPx);

    // The camera to render the canvas with: canvasSize(), focalPx, centred.
    const CameraModel& canvasCamera() const { return canvas; }
    // The raw picture of the canvas (CV_8UC3 or grey), bilinear.
    void bend(const cv::Mat& canvasPicture, cv::Mat& raw) const;
    // Where a canvas pixel lands in the raw picture.
    cv::Point2f rawFromCanvas(cv::Point2f canvasPixel) const;

  private:
    LensModel lens;
    double focalPx;
    CameraModel canvas;
    cv::Point2d offset;  // canvas pixel minus pinhole pixel of the picture's size
    cv::Mat mapA, mapB;  // raw pixel -> canvas pixel, fixed point
};

// Straightens a lens's pictures into the game's pinhole: the picture a
// camera of the same focal length without the lens would have taken. The
// tables are made on the first picture of a size and kept for the next ones.
class PictureStraightener {
  public:
    // No lens: straighten() hands the frame back untouched.
    PictureStraightener() = default;
    // `lens` as measured (any size of the picture's shape: it is scaled to
    // each picture's size); the pinhole's focal length is focalAt640Px for
    // a 640-pixel-wide picture.
    void setLens(const LensModel& lens, float focalAt640Px);
    // True when pictures are remapped (a lens that bends, or a principal
    // point off the centre or pixels that are not square).
    bool bends() const { return !measured.isCentredPinhole(); }
    // `frame` itself when there is no lens, else the straightened picture
    // (valid until the next call). Pixels the lens did not see are black.
    const cv::Mat& straighten(const cv::Mat& frame);

  private:
    LensModel measured;
    float focalAt640Px = CameraModel::kDesignedFocalPx;
    cv::Size tableSize;  // the picture size the tables are for
    cv::Mat mapA, mapB;
    cv::Mat straight;
};

}  // namespace quorvex
