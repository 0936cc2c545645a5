// The webcam's lens: OpenCV's radial and tangential model (k1, k2, k3; p1,
// p2) with its own focal lengths and principal point.
//
// A camera-frame direction with normalised image coordinates (x, y) (the
// pinhole's x / depth, y / depth, y along the stored rows) lands at
//   r2 = x^2 + y^2, radial = 1 + k1 r2 + k2 r2^2 + k3 r2^3
//   xd = x radial + 2 p1 x y + p2 (r2 + 2 x^2)
//   yd = y radial + p1 (r2 + 2 y^2) + 2 p2 x y
//   pixel = (fx xd + cx, fy yd + cy)
// in stored-frame pixels (bottom row first, as every frame inside the
// program). The camera file keeps OpenCV's top-row-first convention; it
// converts (see camera_file.h).
//
// The game draws with the pinhole of camera_model.h. Undistorting a found
// point takes it from the raw picture to where that pinhole, of the focal
// length the caller gives, would have seen it.
#pragma once

#include <opencv2/core/types.hpp>
#include <string>

namespace quorvex {

// Focal lengths across and up (fx, fy) that differ by more than this
// fraction of their mean: the pictures' pixels are not square (a picture
// scaled to another shape). The calibration measures no such camera, and a
// camera file with one is refused.
constexpr double kMaxAspectDifference = 0.03;
// True when fxPx and fyPx differ by at most kMaxAspectDifference of their mean.
bool squarePixels(double fxPx, double fyPx);

// A lens may take a corner of the picture, straightened, no nearer the
// principal point than 1 / kMaxCornerScale of its distance and no farther
// than kMaxCornerScale times it. A webcam's lens moves its corners by a few
// per cent, the strongest barrel the calibration measures by a third; a lens
// squeezing the picture to half its size leaves the cards too small to play
// on, and one stretching the corners to twice their distance is no lens the
// cards could have measured.
constexpr double kMaxCornerScale = 2.0;

struct LensModel {
    int widthPx = 0;  // the picture size the terms below are for
    int heightPx = 0;
    double fx = 0.0, fy = 0.0;            // focal lengths, pixels
    double cx = 0.0, cy = 0.0;            // principal point, stored-frame pixels
    double k1 = 0.0, k2 = 0.0, k3 = 0.0;  // radial terms
    double p1 = 0.0, p2 = 0.0;            // tangential terms

    // A lens centred on a picture of width x height with focal length focalPx,
    // bending by k1 and k2 alone.
    static LensModel radial(int width, int height, double focalPx, double k1, double k2);

    // True when any distortion term is non-zero: the picture is bent.
    bool bends() const;
    // True when the lens is a plain pinhole the game's camera model already
    // is: no bending, square pixels, principal point at the picture's centre
    // (or no lens given at all, widthPx 0).
    bool isCentredPinhole() const;
    // The focal length the pinhole of the straightened picture takes: the
    // mean of fx and fy.
    double meanFocalPx() const { return 0.5 * (fx + fy); }

    // True when the lens folds the picture over somewhere within the
    // picture (its radial bending stops growing outward before the farthest
    // corner): no real lens does, and such terms cannot be inverted.
    bool foldsWithinPicture() const;

    // The distance from the principal point that a corner of the picture
    // has straightened, over the distance it has in the picture, for the
    // corner the lens moves most (the ratio farthest from 1, either way); 0
    // when the lens cannot be undone at a corner. Meaningful for a lens that
    // does not fold the picture.
    double cornerScale() const;

    // The same lens for a picture of width x height of the same shape (every
    // pixel quantity scaled by width / widthPx).
    LensModel scaledTo(int width, int height) const;

    // Normalised coordinates through the lens (the model above, no pixels).
    cv::Point2d distortNormalised(cv::Point2d undistorted) const;
    // Its inverse, by Newton's method to 1e-10 (at most 50 steps). The
    // model must be one-to-one over the picture, as any real lens is.
    cv::Point2d undistortNormalised(cv::Point2d distorted) const;

    // Raw-picture pixel of the point a pinhole of focalPx centred on the
    // picture sees at `pinhole`; and the inverse.
    cv::Point2d rawFromPinhole(cv::Point2d pinhole, double focalPx) const;
    cv::Point2d pinholeFromRaw(cv::Point2d raw, double focalPx) const;
};

// Why the calibration would not have given this camera, in a few words
// ("its ..."), or empty when it would: a focal length (for a picture 640
// pixels wide) outside CameraModel::kMinFocalPx..kMaxFocalPx, focal lengths
// across and up apart (squarePixels), a lens that folds the picture over, or
// one that moves a corner beyond kMaxCornerScale.
std::string cameraRefusal(const LensModel& lens);

}  // namespace quorvex
