// The camera file: the webcam measured by quorvex-calibrate, in OpenCV's
// calibration format (YAML read and written by cv::FileStorage):
//
//   image_width, image_height      the picture size the terms are for
//   camera_matrix                  3 x 3: fx 0 cx; 0 fy cy; 0 0 1
//   distortion_coefficients        1 x 5: k1 k2 p1 p2 k3 (4 or 5 values read;
//                                  OpenCV's longer forms only with the extra
//                                  terms zero)
//
// plus our own keys, which other programs ignore: rows_counted ("top first,
// as OpenCV"), focal_sd_px, k1_sd, k2_sd, rms_px, pictures, cards,
// lens_fitted, principal_point_fitted (0: cx, cy are the picture's centre,
// not measured), cx_sd_px, cy_sd_px, calibrated_on. Pixels in the file are
// OpenCV's (rows top first, pixel centres on whole numbers); LensModel's are
// the stored frame's (rows bottom first): OpenCV's row r is stored row
// height - 1 - r, so cy becomes height - 1 - cy, and p1 changes sign.
//
// Our files written before rows_counted counted cy as height - cy, one row
// off from OpenCV's: a file with our own keys but without rows_counted is
// read that way, the camera it was written with. A file without our keys is
// OpenCV's.
#pragma once

#include <string>

#include "folders/file_replace.h"
#include "pose/lens_model.h"

namespace quorvex {

// The file name in the player's config folder.
constexpr const char* kCameraFileName = "camera.yml";

struct CameraFile {
    LensModel lens;  // stored-frame pixels of lens.widthPx x lens.heightPx
    // What the calibration says of itself (0 when the file does not say).
    double focalSdPx = 0.0, k1Sd = 0.0, k2Sd = 0.0;
    double rmsPx = 0.0;
    int pictures = 0, cards = 0;
    bool lensFitted = false;  // false: the focal length alone was measured
    // True when cx, cy were measured (with these standard deviations, px);
    // false: held at the picture's centre.
    bool principalFitted = false;
    double cxSdPx = 0.0, cySdPx = 0.0;
    std::string calibratedOn;  // date and time, ISO 8601
};

// Reads `path`. False with `reason` (a few words, without the path) when the
// file is missing, not a regular file, not OpenCV's format, lacks or has
// unusable terms, or holds a camera the calibration would not have given
// (cameraRefusal: the checks it makes of its own result).
bool readCameraFile(const std::string& path, CameraFile& camera, std::string& reason);
// Writes `path` (its folder must exist) whole or not at all: the file is
// replaced (folders/file_replace.h), the one a link there leads to when it is
// a link. False with `reason` on failure, the old file as it was; something
// there that is not a regular file is refused. `calls` are the system calls
// the replacement makes (tests make one fail).
bool writeCameraFile(const std::string& path, const CameraFile& camera, std::string& reason,
                     const FileCalls& calls = FileCalls::system());

// The config folder's camera file (folders/user_folders.h):
// $XDG_CONFIG_HOME/quorvex/camera.yml, else ~/.config/quorvex/camera.yml;
// empty when there is no config folder.
std::string defaultCameraFilePath();

// The lens for pictures of width x height: the file's, scaled when the
// picture is of another size of the same shape (aspect within 1 %). False
// with `reason` for another shape.
bool lensForPicture(const CameraFile& camera, int width, int height, LensModel& lens,
                    std::string& reason);

// The camera a program films with, as the player chose it.
struct CameraChoice {
    float focalAt640Px = 400.0f;  // the pinhole's focal length for 640 pixels wide
    LensModel lens;               // widthPx 0: none (a centred pinhole)
    std::string said;             // the line saying which camera, for the console
    std::string warning;          // a file that could not be used, and why; or empty
};

// `calibrationPath` (--calibration; empty: the config folder's camera file
// when there is one), `focalGiven` (--focal: a pinhole of focalAt640Px, no
// file read; without a file focalAt640Px is the default camera's), for
// pictures of width x height (0 x 0: of the file's own
// size, scaled later to each picture's). A file that cannot be used
// gives the default camera and a warning naming the file and the reason.
CameraChoice chooseCamera(const std::string& calibrationPath, bool focalGiven, float focalAt640Px,
                          int width, int height);

}  // namespace quorvex
