// Focal length and lens of a webcam from pictures of the game's cards.
//
// Each card seen in a picture is one planar view of a square of known edge:
// its four corners, and the points along its sides where the tracker found
// the black border's edge. The camera has square pixels; unknown are the
// focal length, the lens's radial terms k1 and k2 (OpenCV's model) and the
// principal point, which stays at the picture's centre unless the views pin
// it down elsewhere. Every view's homography gives the focal length in closed
// form; views that face the camera too squarely say nothing about it and are
// left out; then everything is refined together: the focal length, k1, k2
// and each view's pose that minimise the side points' distances from the
// sides' images (bent by the lens), or the corners' reprojection error for a
// view without side points. When the cards never reach the picture's edges
// the lens cannot be told from the focal length, and the focal length alone
// is measured. The principal point is fitted last, from the camera so far,
// or with the lens when a centred one does not fit. Cards whose sides the
// lens bends far from straight are left out of the lens: the tracker reads
// them poorly.
#pragma once

#include <array>
#include <opencv2/core/types.hpp>
#include <string>
#include <vector>

#include "pose/camera_file.h"
#include "pose/camera_model.h"

namespace quorvex::calibrate {

// A point found on a side of a card's black square: side k runs from model
// corner k to corner k + 1.
struct SidePoint {
    int side;
    cv::Point2f at;  // stored-frame pixels
};

// One card in one picture.
struct CardView {
    cv::Point2f corners[4];   // model corners 0..3 (printed top-left, bottom-left,
                              // bottom-right, top-right), stored-frame pixels
    float edgeLength = 0.0f;  // the black square's edge, metres
    // Points along the square's sides where the tracker found its edge; when
    // there are any, the camera is fitted to them (each one's distance from
    // where the camera puts the side, bent by the lens) rather than to the
    // corners, which the tracker reads off straight lines through them.
    std::vector<SidePoint> sidePoints;
};

// The cards found in one picture.
using PictureCards = std::vector<CardView>;

// A view must be tilted at least this much against the camera's axis to tell
// the focal length.
constexpr double kMinTiltDegrees = 12.0;
// Fewest card views found, and fewest tilted views, for a calibration.
constexpr int kMinCardViews = 4;
constexpr int kMinTiltedViews = 3;

// The focal length is not recommended when its standard deviation is more
// than this fraction of it.
constexpr double kMaxRelativeSd = 0.02;
// Focal lengths along x and y, fitted apart, that differ by more than
// kMaxAspectDifference of their mean (pose/lens_model.h, which the camera
// file's reader checks too): the pictures' pixels are not square.
// ... and by more than this many of the difference's standard deviations
// (otherwise the views do not tell, and say so).
constexpr double kAspectSignificance = 3.0;

// Two pictures whose cards all lie within this many pixels (of a 640-pixel-
// wide picture) of each other show the desk from the same place: they are
// one view, counted once (a still camera's frames differ by noise alone).
constexpr double kSameViewPx = 2.0;
// The lens is measured when the standard deviation of its bending at the
// corner of the middle 90 % of the picture is at most this many pixels;
// otherwise the focal length alone.
constexpr double kMaxLensCornerSdPx = 1.0;
// A lens bending the picture's corner by less than this (or by less than two
// of its standard deviations) is taken for none.
constexpr double kStraightLensPx = 0.5;
// The principal point is fitted when the views pin it down off the centre:
// its standard deviations along x and y at most kMaxPrincipalSdPx (pixels of
// a 640-pixel-wide picture), and it lies farther from the centre than
// kCentredPrincipalPx and than kPrincipalSignificance of its standard
// deviations along x or y. Otherwise it stays at the picture's centre, where
// the game's pinhole has it: a centred point is not moved by the noise, and
// a point the views leave loose does not soak up what the camera model lacks
// (pictures stretched to another shape move it far, with a standard
// deviation of tens of pixels). Planar cards pin the point down less well
// along the picture's shorter side: cards reaching the edges and corners of
// a 640 x 480 picture give about 1 px along x and 2.5 px along y, cards near
// the centre 5 and 16 px.
constexpr double kMaxPrincipalSdPx = 3.0;
constexpr double kCentredPrincipalPx = 0.5;
constexpr double kPrincipalSignificance = 3.0;
// A cell of the 3 x 3 coverage grid counts as covered by this many corners.
constexpr int kCoveredCorners = 4;

enum class Outcome {
    Calibrated,
    NoCardFound,
    TooFewViews,
    TooFrontal,
    Uncertain,      // the standard deviation is above kMaxRelativeSd
    OutOfRange,     // outside what the game takes, CameraModel::kMinFocalPx..kMaxFocalPx
    Stretched,      // pixels not square
    AspectUnclear,  // the views cannot tell whether the pixels are square
    LensUnusable,   // a lens the camera file's reader refuses (cameraRefusal)
};

// Card corners found in each cell of the picture's 3 x 3 grid, the top row
// (as the picture is seen) first.
using Coverage = std::array<int, 9>;

struct Calibration {
    Outcome outcome = Outcome::NoCardFound;
    double focalPx = 0.0;           // for a 640-pixel-wide picture (what --focal takes)
    double focalAtPicturePx = 0.0;  // in the pixels of the pictures given
    int pictures = 0;               // pictures that contributed a view
    int cards = 0;                  // card views used
    int cardsFound = 0;             // card views found, used or not
    int frontalCards = 0;           // left out as too frontal
    double rmsPx = 0.0;             // reprojection error of the views used
    double focalSdPx = 0.0;         // standard deviation of focalPx (640-pixel-wide picture)
    // The focal lengths along x and y fitted apart (640-pixel-wide picture);
    // 0 when the fit did not get that far.
    double focalXPx = 0.0, focalYPx = 0.0;
    double aspectDifferenceSdPx = 0.0;  // of focalXPx - focalYPx
    // The lens's radial terms as fitted and their standard deviations; zero
    // when the lens was not measured (held at none).
    double k1 = 0.0, k2 = 0.0, k1Sd = 0.0, k2Sd = 0.0;
    bool lensMeasured = false;  // false: the focal length alone (see lensAdvice)
    // Measured, and bending the picture's corner by less than
    // kStraightLensPx (or than two of its standard deviations): the camera
    // keeps no lens (measuredLens), and k1 and k2 say how near none it is.
    bool lensStraight = false;
    // The principal point in stored-frame pixels of the pictures given, and
    // its standard deviations; the picture's centre (sd 0) unless fitted.
    double cxPx = 0.0, cyPx = 0.0, cxSdPx = 0.0, cySdPx = 0.0;
    bool principalFitted = false;
    bool lensAdvice = false;  // the views did not pin the lens down
    std::string lensRefusal;  // LensUnusable: why (cameraRefusal's words)
    int sameViews = 0;        // pictures left out as the same view as another
    cv::Size pictureSize;     // of the pictures calibrated from
    Coverage coverage{};      // over the pictures' cards, same views counted once
};

// The focal length (in pixels of a picture of pictureSize) from each view's
// homography alone; the least-squares solution of the two constraints each
// view puts on 1 / f^2. Returns 0 when the views do not determine it (all
// frontal, or the solution is not a positive focal length).
double closedFormFocal(const std::vector<CardView>& views, cv::Size pictureSize);

// Angle in degrees between the card's normal and the camera's axis, for a
// camera of focal length focalPx (pixels of a picture of pictureSize); 0 for
// a degenerate view.
double viewTiltDegrees(const CardView& view, double focalPx, cv::Size pictureSize);

// The card views of pictures (all of pictureSize) as the calibration counts
// them before it fits: found (degenerate ones aside; fewer than
// kMinCardViews are too few views), and of those, tilted at least
// kMinTiltDegrees by the first closed-form focal length over them all (fewer
// than kMinTiltedViews are too frontal; none when that focal length is none).
// Pictures repeating a view are counted as given: calibrateFocal counts them
// once.
struct ViewCount {
    int found = 0;
    int tilted = 0;
};
ViewCount countViews(const std::vector<PictureCards>& pictures, cv::Size pictureSize);

// Whether `cards` (a picture of pictureSize) shows every card where one of
// the `earlier` pictures does, within kSameViewPx: the same view of the desk,
// which the calibration counts once. A picture without cards repeats none.
bool repeatsAView(const PictureCards& cards, const std::vector<PictureCards>& earlier,
                  cv::Size pictureSize);

// The calibration from the cards of every picture (all of pictureSize).
Calibration calibrateFocal(const std::vector<PictureCards>& pictures, cv::Size pictureSize);

// The camera a calibration measured, for its pictures' size: the focal
// length, k1 and k2 (none for a straight lens), and the principal point (the
// picture's centre unless fitted).
LensModel measuredLens(const Calibration& calibration);

// Of pictures of several sizes (sizes[i] is the size of pictures[i]), the
// size to calibrate from: the one whose pictures hold the most card views,
// then the one with the most pictures, then the larger. A picture too small
// to show a card never decides for the rest.
cv::Size decidingSize(const std::vector<cv::Size>& sizes,
                      const std::vector<PictureCards>& pictures);
// The same from each size's counts: its card views and its pictures (repeated
// views and pictures without cards too); of two sizes equal in all three, the
// one listed first.
struct SizeCount {
    cv::Size size;
    int views = 0;
    int pictures = 0;
};
cv::Size decidingSize(const std::vector<SizeCount>& sizes);

// The coverage of a picture of pictureSize by the cards' corners.
Coverage coverageOf(const std::vector<PictureCards>& pictures, cv::Size pictureSize);
// The grid for people ("#" covered, "." missing), a few lines, and which
// parts are missing.
std::string describeCoverage(const Coverage& coverage);
// Cells covered, of 9.
int coveredCells(const Coverage& coverage);

// The line for people: the result, or what went wrong and what to do about
// it.
std::string describe(const Calibration& calibration);
// One line of JSON:
// {"focal_px": F, "focal_sd_px": S, "k1": K1, "k1_sd": S1, "k2": K2, "k2_sd": S2,
//  "lens_measured": B, "cx_px": X, "cy_px": Y, "cx_sd_px": SX, "cy_sd_px": SY,
//  "principal_point_fitted": B, "pictures": P, "cards": C, "rms_px": R,
//  "camera_file": PATH}
// (the principal point in OpenCV's pixels, top row first)
// (camera_file null when none was written).
std::string toJson(const Calibration& calibration, const std::string& cameraFile = "");

// The camera file of a calibration (at the pictures' size), dated `date`.
CameraFile cameraFileOf(const Calibration& calibration, const std::string& date);

}  // namespace quorvex::calibrate
