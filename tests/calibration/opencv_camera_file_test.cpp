// The camera file between OpenCV and the game, told by geometry rather than
// by the numbers in it: what OpenCV projects through a camera it wrote, the
// game, reading that file, puts on the same pixels of its frames (stored
// bottom row first: OpenCV's row r is stored row height - 1 - r), and a card
// drawn that way gives its true pose; a camera the calibration writes, OpenCV
// projects as the game's model does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/persistence.hpp>
#include <string>
#include <vector>

#include "calibration/calibration.h"
#include "pose/camera_file.h"
#include "pose/camera_model.h"
#include "pose/lens_model.h"
#include "pose/pose_estimate.h"
#include "pose/pose_math.h"
#include "temp_folder.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// A camera as OpenCV counts it: rows top first, pixel centres on whole
// numbers.
struct OpenCvCamera {
    const char* what;
    int width, height;
    double fx, fy, cx, cy;
    double k1, k2, p1, p2, k3;

    cv::Matx33d matrix() const { return {fx, 0.0, cx, 0.0, fy, cy, 0.0, 0.0, 1.0}; }
    cv::Mat distortion() const { return (cv::Mat_<double>(1, 5) << k1, k2, p1, p2, k3); }
};

// Principal points off the centre in several directions, by whole and
// fractional pixels; webcams' lenses.
const OpenCvCamera kCameras[] = {
    {"f 560, point 10 px left of and 6 px below the centre", 640, 480, 560.0, 560.0, 309.5, 245.5,
     -0.32, 0.11, 0.0, 0.0, 0.0},
    {"f 450, point right of and above the centre", 640, 480, 450.0, 452.0, 331.0, 228.25, -0.25,
     0.08, 0.0015, -0.001, 0.0},
    {"f 1000 at 1280 x 720, k3", 1280, 720, 1000.0, 1000.0, 652.0, 350.0, -0.2, 0.05, 0.0, 0.0,
     -0.01},
};

// Writes the camera with OpenCV's keys alone, as OpenCV's calibration does.
std::string writeWithOpenCv(testing::TempFolder& folder, const OpenCvCamera& c) {
    const std::string path = folder.file("opencv.yml");
    cv::FileStorage fs(path, cv::FileStorage::WRITE);
    fs << "image_width" << c.width << "image_height" << c.height;
    fs << "camera_matrix" << cv::Mat(c.matrix()) << "distortion_coefficients" << c.distortion();
    return path;
}

// Points in OpenCV's camera frame (x right, y down, z ahead; metres) seen
// across the middle 90 % of the picture, at depths of 0.4 to 1.2 m.
std::vector<cv::Point3d> pointsAcrossThePicture(const OpenCvCamera& c) {
    std::vector<cv::Point2d> pixels;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 4; ++j) {
            pixels.push_back({c.width * (0.05 + 0.15 * i), c.height * (0.05 + 0.225 * j)});
        }
    }
    std::vector<cv::Point2d> rays;
    cv::undistortPoints(pixels, rays, c.matrix(), c.distortion(), cv::noArray(), cv::noArray(),
                        cv::TermCriteria(cv::TermCriteria::COUNT, 50, 0.0));
    std::vector<cv::Point3d> points;
    for (size_t i = 0; i < rays.size(); ++i) {
        const double depth = 0.4 + 0.8 * static_cast<double>(i % 5) / 4.0;
        points.push_back({rays[i].x * depth, rays[i].y * depth, depth});
    }
    return points;
}

// Where the game's pinhole of focal length focalPx, centred on the stored
// frame as the game draws, sees an OpenCV camera-frame point: the game's
// camera frame is x right, y up, z toward the viewer.
cv::Point2d gamePinhole(const cv::Point3d& p, double focalPx, int width, int height) {
    return {0.5 * width + focalPx * p.x / p.z, 0.5 * height - focalPx * p.y / p.z};
}

class OpenCvCameraFile : public ::testing::Test {
  protected:
    testing::TempFolder folder;
};

// Every point OpenCV projects through its camera lands, through the game's
// reading of the file, on the same pixel of the stored frame; the game's
// straightening takes that pixel back to the point's place in its pinhole.
TEST_F(OpenCvCameraFile, TheGameSeesWhatOpenCvProjects) {
    for (const OpenCvCamera& c : kCameras) {
        SCOPED_TRACE(c.what);
        CameraFile file;
        std::string reason;
        ASSERT_TRUE(readCameraFile(writeWithOpenCv(folder, c), file, reason)) << reason;
        const LensModel& lens = file.lens;
        const double focal = lens.meanFocalPx();
        const std::vector<cv::Point3d> points = pointsAcrossThePicture(c);
        std::vector<cv::Point2d> seen;
        cv::projectPoints(points, cv::Vec3d(), cv::Vec3d(), c.matrix(), c.distortion(), seen);
        for (size_t i = 0; i < points.size(); ++i) {
            const cv::Point2d stored(seen[i].x, c.height - 1.0 - seen[i].y);
            const cv::Point2d pinhole = gamePinhole(points[i], focal, c.width, c.height);
            const cv::Point2d raw = lens.rawFromPinhole(pinhole, focal);
            EXPECT_NEAR(raw.x, stored.x, 1e-6) << "point " << i;
            EXPECT_NEAR(raw.y, stored.y, 1e-6) << "point " << i;
            const cv::Point2d straight = lens.pinholeFromRaw(stored, focal);
            EXPECT_NEAR(straight.x, pinhole.x, 1e-6) << "point " << i;
            EXPECT_NEAR(straight.y, pinhole.y, 1e-6) << "point " << i;
        }
    }
}

// A card drawn by OpenCV through its camera (its corners projected, their
// rows turned into the stored frame's) is found by the tracker's pose from
// corners at its true pose: within 0.05 mm and 0.005 degrees, where a
// principal point one row off moves it by about 1 mm and 0.1 degrees.
TEST_F(OpenCvCameraFile, ACardDrawnByOpenCvHasItsTruePose) {
    constexpr float kEdgeM = 0.06f;
    constexpr double kPositionToleranceM = 5e-5;
    constexpr double kAngleToleranceDegrees = 0.005;
    const struct {
        const char* where;
        cv::Vec3d rotation;     // Rodrigues, card frame to OpenCV's camera frame
        cv::Vec3d translation;  // metres
    } poses[] = {
        {"ahead, tilted", {2.6, 0.2, -0.3}, {0.01, -0.02, 0.55}},
        {"near the top left corner", {2.9, -0.4, 0.5}, {-0.2, -0.14, 0.6}},
        {"near the bottom right corner, far", {2.4, 0.5, 0.2}, {0.32, 0.22, 0.95}},
    };
    Vector3 model[4];
    markerModelSquare(kEdgeM, model);
    std::vector<cv::Point3d> corners3d;
    for (const Vector3& m : model) {
        corners3d.push_back({m.x, m.y, m.z});
    }
    // The game's camera frame from OpenCV's: y and z turned over.
    const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, -1);
    for (const OpenCvCamera& c : kCameras) {
        CameraFile file;
        std::string reason;
        ASSERT_TRUE(readCameraFile(writeWithOpenCv(folder, c), file, reason)) << reason;
        const float focalAt640 =
            static_cast<float>(file.lens.meanFocalPx() * CameraModel::kDesignedWidthPx / c.width);
        for (const auto& p : poses) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.where);
            std::vector<cv::Point2d> seen;
            cv::projectPoints(corners3d, p.rotation, p.translation, c.matrix(), c.distortion(),
                              seen);
            cv::Point2f stored[4];
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(seen[k].x > 0 && seen[k].x < c.width - 1 && seen[k].y > 0 &&
                            seen[k].y < c.height - 1)
                    << "corner " << k << " in the picture";
                stored[k] = cv::Point2f(static_cast<float>(seen[k].x),
                                        static_cast<float>(c.height - 1.0 - seen[k].y));
            }
            MarkerPose pose;
            ASSERT_TRUE(
                poseFromCorners(stored, kEdgeM, {c.width, c.height}, focalAt640, pose, &file.lens));
            const cv::Vec3d truth = flip * p.translation;
            EXPECT_NEAR(pose.t.x, truth[0], kPositionToleranceM);
            EXPECT_NEAR(pose.t.y, truth[1], kPositionToleranceM);
            EXPECT_NEAR(pose.t.z, truth[2], kPositionToleranceM);
            cv::Matx33d rotation;
            cv::Rodrigues(p.rotation, rotation);
            const cv::Matx33d difference = rotationMatrix(pose.q).t() * (flip * rotation);
            const double cosine = std::min(1.0, 0.5 * (cv::trace(difference) - 1.0));
            EXPECT_LT(std::acos(cosine) * 180.0 / CV_PI, kAngleToleranceDegrees);
        }
    }
}

// A camera the calibration measured, in the file it writes, projects in
// OpenCV as through the game's model: the same pixels, rows turned over.
TEST_F(OpenCvCameraFile, OpenCvSeesWhatTheGameWrote) {
    calibrate::Calibration measured;
    measured.outcome = calibrate::Outcome::Calibrated;
    measured.pictureSize = cv::Size(640, 480);
    measured.focalPx = measured.focalAtPicturePx = 548.0;
    measured.lensMeasured = true;
    measured.k1 = -0.3;
    measured.k2 = 0.1;
    measured.principalFitted = true;
    measured.cxPx = 329.25;  // stored frame
    measured.cyPx = 236.5;
    const LensModel lens = calibrate::measuredLens(measured);
    const std::string path = folder.file("camera.yml");
    std::string reason;
    ASSERT_TRUE(writeCameraFile(path, calibrate::cameraFileOf(measured, "today"), reason))
        << reason;
    cv::FileStorage fs(path, cv::FileStorage::READ);
    cv::Mat k, d;
    fs["camera_matrix"] >> k;
    fs["distortion_coefficients"] >> d;
    ASSERT_EQ(k.size(), cv::Size(3, 3));
    const OpenCvCamera asRead{"as OpenCV reads it",
                              640,
                              480,
                              k.at<double>(0, 0),
                              k.at<double>(1, 1),
                              k.at<double>(0, 2),
                              k.at<double>(1, 2),
                              d.at<double>(0),
                              d.at<double>(1),
                              d.at<double>(2),
                              d.at<double>(3),
                              d.at<double>(4)};
    const std::vector<cv::Point3d> points = pointsAcrossThePicture(asRead);
    std::vector<cv::Point2d> seen;
    cv::projectPoints(points, cv::Vec3d(), cv::Vec3d(), k, d, seen);
    for (size_t i = 0; i < points.size(); ++i) {
        const cv::Point2d raw = lens.rawFromPinhole(
            gamePinhole(points[i], lens.meanFocalPx(), 640, 480), lens.meanFocalPx());
        EXPECT_NEAR(seen[i].x, raw.x, 1e-6) << "point " << i;
        EXPECT_NEAR(479.0 - seen[i].y, raw.y, 1e-6) << "point " << i;
    }
    // The JSON line gives the principal point as the file has it.
    char row[40];
    std::snprintf(row, sizeof row, "\"cy_px\": %.1f,", k.at<double>(1, 2));
    EXPECT_NE(calibrate::toJson(measured).find(row), std::string::npos)
        << calibrate::toJson(measured);
}

}  // namespace
}  // namespace quorvex
