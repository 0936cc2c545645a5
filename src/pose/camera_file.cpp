#include "pose/camera_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <opencv2/core.hpp>
#include <sstream>

#include "folders/user_folders.h"
#include "pose/camera_model.h"

namespace quorvex {
namespace {

// Rows: the file counts them top first, as OpenCV does; the stored frame
// bottom first, so that OpenCV's row r is stored row height - 1 - r. Our files
// say so with this key. Ours written before it counted cy as height - cy:
// a file with our own keys and without this one is read that way, as it
// always was.
constexpr const char* kRowsKey = "rows_counted";
constexpr const char* kRowsAsOpenCv = "top first, as OpenCV";
// Keys of ours that every file quorvex-calibrate wrote carries; OpenCV's own
// calibration writes none of them.
constexpr const char* kOwnKeys[] = {"calibrated_on", "focal_sd_px", "rms_px",
                                    "lens_fitted",   "pictures",    "cards"};

// Pictures of the same shape: width / height within this fraction.
constexpr double kSameShapeTolerance = 0.01;
constexpr int kMaxPictureSidePx = 100000;

bool finitePositive(double v) {
    return std::isfinite(v) && v > 0.0;
}

// OpenCV's distortion vector: k1 k2 p1 p2 [k3 [k4 k5 k6 [s1 s2 s3 s4 [tx ty]]]].
bool readDistortion(const cv::FileNode& node, LensModel& lens, std::string& reason) {
    if (node.empty() || node.isNone()) {
        return true;  // no lens terms: a pinhole
    }
    cv::Mat d;
    try {
        node >> d;
    } catch (const cv::Exception&) {
        reason = "distortion_coefficients is not a matrix";
        return false;
    }
    const int n = static_cast<int>(d.total());
    if (d.empty() || (d.rows != 1 && d.cols != 1) ||
        (n != 4 && n != 5 && n != 8 && n != 12 && n != 14)) {
        reason = "distortion_coefficients must hold 4, 5, 8, 12 or 14 numbers";
        return false;
    }
    d.convertTo(d, CV_64F);
    const double* v = d.ptr<double>();
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) {
            reason = "distortion_coefficients holds a number that is not finite";
            return false;
        }
        if (i >= 5 && v[i] != 0.0) {
            reason =
                "distortion_coefficients uses terms beyond k1, k2, p1, p2, k3 (rational, "
                "thin-prism or tilted models are not supported)";
            return false;
        }
    }
    lens.k1 = v[0];
    lens.k2 = v[1];
    lens.p1 = -v[2];  // the stored frame's y runs the other way
    lens.p2 = v[3];
    lens.k3 = n >= 5 ? v[4] : 0.0;
    return true;
}

// The stored row of the file's principal point row cy is rowsFrom - cy:
// height - 1 for OpenCV's count, height for our files of before kRowsKey.
bool readRows(const cv::FileStorage& fs, int heightPx, double& rowsFrom, std::string& reason) {
    const cv::FileNode rows = fs[kRowsKey];
    if (!rows.empty() && !rows.isNone()) {
        if (!rows.isString() || static_cast<std::string>(rows) != kRowsAsOpenCv) {
            reason = std::string(kRowsKey) + " is not \"" + kRowsAsOpenCv + "\"";
            return false;
        }
        rowsFrom = heightPx - 1.0;
        return true;
    }
    const bool ours = std::any_of(std::begin(kOwnKeys), std::end(kOwnKeys), [&fs](const char* key) {
        const cv::FileNode node = fs[key];
        return !node.empty() && !node.isNone();
    });
    rowsFrom = ours ? heightPx : heightPx - 1.0;
    return true;
}

bool readMatrix(const cv::FileStorage& fs, double rowsFrom, LensModel& lens, std::string& reason) {
    cv::Mat k;
    try {
        fs["camera_matrix"] >> k;
    } catch (const cv::Exception&) {
        reason = "camera_matrix is not a matrix";
        return false;
    }
    if (k.empty()) {
        reason = "no camera_matrix";
        return false;
    }
    if (k.rows != 3 || k.cols != 3 || k.channels() != 1) {
        reason = "camera_matrix is not 3 x 3";
        return false;
    }
    k.convertTo(k, CV_64F);
    lens.fx = k.at<double>(0, 0);
    lens.fy = k.at<double>(1, 1);
    lens.cx = k.at<double>(0, 2);
    lens.cy = rowsFrom - k.at<double>(1, 2);
    if (!finitePositive(lens.fx) || !finitePositive(lens.fy) || !std::isfinite(lens.cx) ||
        !std::isfinite(lens.cy)) {
        reason = "camera_matrix has no positive focal lengths";
        return false;
    }
    if (k.at<double>(0, 1) != 0.0) {
        reason = "camera_matrix has a skew term; pixels must be rectangular";
        return false;
    }
    return true;
}

// The file a new camera replaces: the one a link at `path` leads to (the
// link stays), else `path` itself (a link to nothing is replaced). False for
// anything there that is not a regular file: a camera is read back only from
// one, and a device or a pipe must not be replaced by a file.
bool replacedFile(const std::string& path, std::string& target, std::string& reason) {
    target = fileBehindLink(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    return true;
}

double readNumber(const cv::FileStorage& fs, const char* key) {
    const cv::FileNode node = fs[key];
    return node.isReal() || node.isInt() ? static_cast<double>(node) : 0.0;
}

}  // namespace

bool readCameraFile(const std::string& path, CameraFile& camera, std::string& reason) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        reason = "no such file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    cv::FileStorage fs;
    try {
        if (!fs.open(path, cv::FileStorage::READ | cv::FileStorage::FORMAT_AUTO)) {
            reason = "cannot be opened";
            return false;
        }
    } catch (const cv::Exception&) {
        reason = "not a calibration file in OpenCV's format (YAML or XML)";
        return false;
    }
    CameraFile result;
    const cv::FileNode width = fs["image_width"], height = fs["image_height"];
    if (!width.isInt() || !height.isInt()) {
        reason = "no image_width and image_height";
        return false;
    }
    result.lens.widthPx = static_cast<int>(width);
    result.lens.heightPx = static_cast<int>(height);
    if (result.lens.widthPx <= 0 || result.lens.heightPx <= 0 ||
        result.lens.widthPx > kMaxPictureSidePx || result.lens.heightPx > kMaxPictureSidePx) {
        reason = "image_width and image_height are not a picture size";
        return false;
    }
    double rowsFrom = 0.0;
    if (!readRows(fs, result.lens.heightPx, rowsFrom, reason) ||
        !readMatrix(fs, rowsFrom, result.lens, reason) ||
        !readDistortion(fs["distortion_coefficients"], result.lens, reason)) {
        return false;
    }
    result.focalSdPx = readNumber(fs, "focal_sd_px");
    result.k1Sd = readNumber(fs, "k1_sd");
    result.k2Sd = readNumber(fs, "k2_sd");
    result.rmsPx = readNumber(fs, "rms_px");
    result.pictures = static_cast<int>(readNumber(fs, "pictures"));
    result.cards = static_cast<int>(readNumber(fs, "cards"));
    result.lensFitted = readNumber(fs, "lens_fitted") != 0.0 || result.lens.bends();
    result.principalFitted = readNumber(fs, "principal_point_fitted") != 0.0;
    result.cxSdPx = readNumber(fs, "cx_sd_px");
    result.cySdPx = readNumber(fs, "cy_sd_px");
    const cv::FileNode date = fs["calibrated_on"];
    result.calibratedOn = date.isString() ? static_cast<std::string>(date) : std::string();
    reason = cameraRefusal(result.lens);
    if (!reason.empty()) {
        return false;
    }
    camera = result;
    return true;
}

bool writeCameraFile(const std::string& path, const CameraFile& camera, std::string& reason,
                     const FileCalls& calls) {
    std::string target;
    if (!replacedFile(path, target, reason)) {
        return false;
    }
    const LensModel& lens = camera.lens;
    const cv::Matx33d k(lens.fx, 0.0, lens.cx, 0.0, lens.fy, lens.heightPx - 1.0 - lens.cy, 0.0,
                        0.0, 1.0);
    const cv::Matx<double, 1, 5> d(lens.k1, lens.k2, -lens.p1, lens.p2, lens.k3);
    std::string text;
    try {
        // Made in memory: FileStorage opening the file itself would empty it
        // first, and a program stopped while writing would leave no camera.
        cv::FileStorage fs(
            "", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
        fs << "calibrated_on" << camera.calibratedOn;
        fs << "image_width" << lens.widthPx << "image_height" << lens.heightPx;
        fs << kRowsKey << kRowsAsOpenCv;
        fs << "camera_matrix" << cv::Mat(k);
        fs << "distortion_coefficients" << cv::Mat(d);
        fs << "lens_fitted" << (camera.lensFitted ? 1 : 0);
        fs << "principal_point_fitted" << (camera.principalFitted ? 1 : 0);
        fs << "cx_sd_px" << camera.cxSdPx << "cy_sd_px" << camera.cySdPx;
        fs << "focal_sd_px" << camera.focalSdPx << "k1_sd" << camera.k1Sd << "k2_sd" << camera.k2Sd;
        fs << "rms_px" << camera.rmsPx << "pictures" << camera.pictures << "cards" << camera.cards;
        text = fs.releaseAndGetString();
    } catch (const cv::Exception&) {
        reason = "cannot be written";
        return false;
    }
    return replaceFile(target, text, reason, calls);
}

std::string defaultCameraFilePath() {
    return UserFolders::ofThisProcess().configFile(kCameraFileName);
}

bool lensForPicture(const CameraFile& camera, int width, int height, LensModel& lens,
                    std::string& reason) {
    const LensModel& measured = camera.lens;
    const double fileShape = static_cast<double>(measured.widthPx) / measured.heightPx;
    const double shape = static_cast<double>(width) / height;
    if (!(std::fabs(shape / fileShape - 1.0) <= kSameShapeTolerance)) {
        std::ostringstream text;
        text << "measured for " << measured.widthPx << " x " << measured.heightPx
             << " pictures, the camera gives " << width << " x " << height
             << " (another shape); calibrate again at this size";
        reason = text.str();
        return false;
    }
    lens = measured.scaledTo(width, height);
    return true;
}

CameraChoice chooseCamera(const std::string& calibrationPath, bool focalGiven, float focalAt640Px,
                          int width, int height) {
    CameraChoice choice;
    std::ostringstream said;
    said.setf(std::ios::fixed);
    said.precision(1);
    if (focalGiven) {
        choice.focalAt640Px = focalAt640Px;
        said << "Camera: a pinhole of focal length " << focalAt640Px << " px (--focal)";
        choice.said = said.str();
        return choice;
    }
    const std::string path = calibrationPath.empty() ? defaultCameraFilePath() : calibrationPath;
    struct stat info {};
    const bool present = !path.empty() && stat(path.c_str(), &info) == 0;
    if (calibrationPath.empty() && !present) {
        choice.focalAt640Px = focalAt640Px;
        said << "Camera: the default, a pinhole of focal length " << focalAt640Px
             << " px (measure yours with quorvex-calibrate)";
        choice.said = said.str();
        return choice;
    }
    CameraFile file;
    std::string reason;
    LensModel lens;
    const bool read = readCameraFile(path, file, reason);
    if (read && width <= 0) {
        width = file.lens.widthPx;
        height = file.lens.heightPx;
    }
    // The reader has checked the camera as the calibration checks its own;
    // scaled to a picture of the same shape it stays as good.
    if (read && lensForPicture(file, width, height, lens, reason)) {
        const double focal = lens.meanFocalPx() * CameraModel::kDesignedWidthPx / width;
        choice.focalAt640Px = static_cast<float>(focal);
        choice.lens = lens;
        said << "Camera: " << path << " (focal length " << focal << " px";
        said.precision(3);
        if (lens.bends()) {
            said << ", lens k1 " << lens.k1 << ", k2 " << lens.k2;
        } else {
            said << ", no lens";
        }
        said << ")";
        choice.said = said.str();
        return choice;
    }
    choice.focalAt640Px = focalAt640Px;
    choice.warning = "camera file " + path + ": " + reason + "; using the default camera";
    said << "Camera: the default, a pinhole of focal length " << focalAt640Px << " px";
    choice.said = said.str();
    return choice;
}

}  // namespace quorvex
