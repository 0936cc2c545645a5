// The lens model against OpenCV's projectPoints, its inverse, and the camera
// file read from and written for OpenCV's own calibration format.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/persistence.hpp>
#include <string>
#include <vector>

#include "pose/camera_file.h"
#include "pose/lens_model.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

using testing::ScopedEnv;

struct LensCase {
    const char* name;
    double k1, k2, p1, p2, k3;
};

// Lenses from a wide webcam's barrel to a mild pincushion.
const LensCase kLenses[] = {
    {"typical webcam", -0.25, 0.08, 0.0, 0.0, 0.0},
    {"strong barrel", -0.35, 0.12, 0.0, 0.0, 0.0},
    {"pincushion", 0.1, 0.0, 0.0, 0.0, 0.0},
    {"tangential and k3 (OpenCV's full five)", -0.2, 0.05, 0.002, -0.003, -0.01},
};

LensModel lensOf(const LensCase& c) {
    LensModel lens = LensModel::radial(640, 480, 400.0, c.k1, c.k2);
    lens.p1 = c.p1;
    lens.p2 = c.p2;
    lens.k3 = c.k3;
    return lens;
}

TEST(LensModel, DistortsAsOpenCvProjects) {
    for (const LensCase& c : kLenses) {
        SCOPED_TRACE(c.name);
        const LensModel lens = lensOf(c);
        std::vector<cv::Point3d> points;
        for (double x = -0.8; x <= 0.8; x += 0.2) {
            for (double y = -0.6; y <= 0.6; y += 0.2) {
                points.emplace_back(x, y, 1.0);
            }
        }
        std::vector<cv::Point2d> projected;
        const cv::Mat d = (cv::Mat_<double>(1, 5) << c.k1, c.k2, c.p1, c.p2, c.k3);
        cv::projectPoints(points, cv::Vec3d(), cv::Vec3d(), cv::Matx33d::eye(), d, projected);
        for (size_t i = 0; i < points.size(); ++i) {
            const cv::Point2d ours = lens.distortNormalised({points[i].x, points[i].y});
            EXPECT_NEAR(ours.x, projected[i].x, 1e-12);
            EXPECT_NEAR(ours.y, projected[i].y, 1e-12);
        }
    }
}

TEST(LensModel, UndistortInvertsDistortToTheCornersOfThePicture) {
    for (const LensCase& c : kLenses) {
        SCOPED_TRACE(c.name);
        const LensModel lens = lensOf(c);
        // Raw pixels over the whole picture, its corners included.
        for (double u = 0.0; u <= 640.0; u += 40.0) {
            for (double v = 0.0; v <= 480.0; v += 40.0) {
                const cv::Point2d pinhole = lens.pinholeFromRaw({u, v}, 400.0);
                const cv::Point2d back = lens.rawFromPinhole(pinhole, 400.0);
                EXPECT_NEAR(back.x, u, 1e-6) << "at " << u << ", " << v;
                EXPECT_NEAR(back.y, v, 1e-6) << "at " << u << ", " << v;
            }
        }
    }
}

TEST(LensModel, PinholeFromRawTakesTheCallersFocalLength) {
    // No bending, fx 500 and an off-centre principal point: the raw pixel goes
    // to where a centred 400 px pinhole sees the same direction.
    LensModel lens = LensModel::radial(640, 480, 500.0, 0.0, 0.0);
    lens.cx = 330.0;
    lens.cy = 230.0;
    const cv::Point2d p = lens.pinholeFromRaw({330.0 + 100.0, 230.0 - 50.0}, 400.0);
    EXPECT_NEAR(p.x, 320.0 + 80.0, 1e-9);
    EXPECT_NEAR(p.y, 240.0 - 40.0, 1e-9);
}

// A file in a fresh folder, removed with it.
class CameraFileTest : public ::testing::Test {
  protected:
    std::string file(const std::string& name, const std::string& text) {
        return folder.writeText(name, text);
    }
    testing::TempFolder folder;
};

TEST_F(CameraFileTest, ReadsWhatOpenCvWritesInTheStoredFrame) {
    // As OpenCV's calibration sample writes it: all five terms and a principal
    // point off the centre.
    const cv::Matx33d k(610.0, 0.0, 331.5, 0.0, 612.0, 227.0, 0.0, 0.0, 1.0);
    const cv::Mat d = (cv::Mat_<double>(1, 5) << -0.21, 0.07, 0.003, -0.002, -0.015);
    const std::string path = folder.file("opencv.yml");
    {
        cv::FileStorage fs(path, cv::FileStorage::WRITE);
        fs << "image_width" << 640 << "image_height" << 480;
        fs << "camera_matrix" << cv::Mat(k) << "distortion_coefficients" << d;
        fs << "avg_reprojection_error" << 0.3;
    }
    CameraFile camera;
    std::string reason;
    ASSERT_TRUE(readCameraFile(path, camera, reason)) << reason;
    EXPECT_EQ(camera.focalSdPx, 0.0);  // none of our own keys
    // A camera-frame point seen by OpenCV (top row first) lands on the same
    // pixel, its row counted from the bottom, through our model.
    const std::vector<cv::Point3d> points = {{0.2, -0.1, 1.0}, {-0.5, 0.35, 1.0}, {0.6, 0.4, 1.0}};
    std::vector<cv::Point2d> seen;
    cv::projectPoints(points, cv::Vec3d(), cv::Vec3d(), k, d, seen);
    for (size_t i = 0; i < points.size(); ++i) {
        // Stored frame: rows run the other way, so the normalised y flips,
        // and OpenCV's row r is stored row 479 - r.
        const cv::Point2d n = camera.lens.distortNormalised({points[i].x, -points[i].y});
        EXPECT_NEAR(camera.lens.fx * n.x + camera.lens.cx, seen[i].x, 1e-9);
        EXPECT_NEAR(camera.lens.fy * n.y + camera.lens.cy, 479.0 - seen[i].y, 1e-9);
    }
}

TEST_F(CameraFileTest, OpenCvReadsWhatWeWrite) {
    CameraFile camera;
    camera.lens = LensModel::radial(640, 480, 401.5, -0.25, 0.08);
    // A measured principal point: stored row 232 is OpenCV's row 247 (stored
    // row 0 is OpenCV's row 479).
    camera.lens.cx = 331.5;
    camera.lens.cy = 232.0;
    camera.principalFitted = true;
    camera.cxSdPx = 0.8;
    camera.cySdPx = 2.3;
    camera.focalSdPx = 1.5;
    camera.cards = 120;
    camera.calibratedOn = "2026-12-16T04:30:00";
    const std::string path = folder.file("camera.yml");
    std::string reason;
    ASSERT_TRUE(writeCameraFile(path, camera, reason)) << reason;
    cv::FileStorage fs(path, cv::FileStorage::READ);
    ASSERT_TRUE(fs.isOpened());
    cv::Mat k, d;
    fs["camera_matrix"] >> k;
    fs["distortion_coefficients"] >> d;
    EXPECT_EQ(static_cast<int>(fs["image_width"]), 640);
    EXPECT_EQ(static_cast<int>(fs["image_height"]), 480);
    ASSERT_EQ(k.size(), cv::Size(3, 3));
    EXPECT_DOUBLE_EQ(k.at<double>(0, 0), 401.5);
    EXPECT_DOUBLE_EQ(k.at<double>(0, 2), 331.5);
    EXPECT_DOUBLE_EQ(k.at<double>(1, 2), 247.0);
    EXPECT_EQ(static_cast<std::string>(fs["rows_counted"]), "top first, as OpenCV");
    EXPECT_EQ(static_cast<int>(fs["principal_point_fitted"]), 1);
    ASSERT_EQ(d.total(), 5u);
    EXPECT_DOUBLE_EQ(d.at<double>(0), -0.25);
    EXPECT_DOUBLE_EQ(d.at<double>(1), 0.08);
    // And we read it back whole.
    CameraFile back;
    ASSERT_TRUE(readCameraFile(path, back, reason)) << reason;
    EXPECT_DOUBLE_EQ(back.lens.cx, 331.5);
    EXPECT_DOUBLE_EQ(back.lens.cy, 232.0);
    EXPECT_TRUE(back.principalFitted);
    EXPECT_DOUBLE_EQ(back.cxSdPx, 0.8);
    EXPECT_DOUBLE_EQ(back.cySdPx, 2.3);
    EXPECT_DOUBLE_EQ(back.focalSdPx, 1.5);
    EXPECT_EQ(back.cards, 120);
    EXPECT_EQ(back.calibratedOn, "2026-12-16T04:30:00");
}

// The principal point's row of a file: OpenCV's and ours with rows_counted
// count it as OpenCV does (row r is stored row 479 - r); ours written before
// rows_counted (our keys without it) counted it as 480 - r and are read as
// they were written.
TEST_F(CameraFileTest, TellsOurOldFilesByTheirKeys) {
    const struct {
        const char* what;
        const char* keys;  // besides OpenCV's
        double storedCy;   // of OpenCV's row 227.25
    } cases[] = {
        {"OpenCV's own", "avg_reprojection_error: 0.3\n", 479.0 - 227.25},
        {"ours",
         "rows_counted: \"top first, as OpenCV\"\ncalibrated_on: \"2026-12-18T10:00:00\"\n"
         "lens_fitted: 1\nfocal_sd_px: 1.5\nrms_px: 0.1\npictures: 20\ncards: 90\n",
         479.0 - 227.25},
        {"ours, before rows_counted",
         "calibrated_on: \"2026-12-16T04:30:00\"\nlens_fitted: 1\nfocal_sd_px: 1.5\n"
         "k1_sd: 0.002\nk2_sd: 0.003\nrms_px: 0.1\npictures: 20\ncards: 90\n",
         480.0 - 227.25},
        {"ours, before rows_counted, dated only", "calibrated_on: \"2026-12-16T04:30:00\"\n",
         480.0 - 227.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            std::string("%YAML:1.0\nimage_width: 640\nimage_height: 480\n") +
            "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
            "   data: [ 410., 0., 322.5, 0., 410., 227.25, 0., 0., 1. ]\n"
            "distortion_coefficients: !!opencv-matrix\n   rows: 1\n   cols: 5\n   dt: d\n"
            "   data: [ -0.25, 0.08, 0., 0., 0. ]\n" +
            c.keys;
        CameraFile camera;
        std::string reason;
        ASSERT_TRUE(readCameraFile(file("camera.yml", text), camera, reason)) << reason;
        EXPECT_DOUBLE_EQ(camera.lens.cx, 322.5);
        EXPECT_DOUBLE_EQ(camera.lens.cy, c.storedCy);
    }
    // An old file of ours, written anew, is counted as OpenCV counts it and
    // still holds the same camera.
    CameraFile old;
    std::string reason;
    ASSERT_TRUE(readCameraFile(
        file("old.yml",
             "%YAML:1.0\ncalibrated_on: \"2026-12-16T04:30:00\"\nimage_width: 640\n"
             "image_height: 480\ncamera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n"
             "   dt: d\n   data: [ 410., 0., 322.5, 0., 410., 227.25, 0., 0., 1. ]\n"),
        old, reason))
        << reason;
    ASSERT_TRUE(writeCameraFile(folder.file("new.yml"), old, reason)) << reason;
    cv::FileStorage fs(folder.file("new.yml"), cv::FileStorage::READ);
    cv::Mat k;
    fs["camera_matrix"] >> k;
    EXPECT_DOUBLE_EQ(k.at<double>(1, 2), 226.25);
    CameraFile again;
    ASSERT_TRUE(readCameraFile(folder.file("new.yml"), again, reason)) << reason;
    EXPECT_DOUBLE_EQ(again.lens.cy, old.lens.cy);
}

TEST(CameraFileScaling, AnotherSizeOfTheSameShapeIsScaledAnotherShapeRefused) {
    CameraFile camera;
    camera.lens = LensModel::radial(1280, 960, 800.0, -0.25, 0.08);
    LensModel lens;
    std::string reason;
    ASSERT_TRUE(lensForPicture(camera, 640, 480, lens, reason));
    EXPECT_DOUBLE_EQ(lens.fx, 400.0);
    EXPECT_DOUBLE_EQ(lens.cy, 240.0);
    EXPECT_DOUBLE_EQ(lens.k1, -0.25);  // normalised terms keep
    EXPECT_FALSE(lensForPicture(camera, 640, 360, lens, reason));
    EXPECT_NE(reason.find("1280 x 960"), std::string::npos) << reason;
    EXPECT_NE(reason.find("shape"), std::string::npos) << reason;
}

TEST_F(CameraFileTest, NamesTheReasonABadFileIsRefused) {
    const char* matrix =
        "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
        "   data: [ 400., 0., 320., 0., 400., 240., 0., 0., 1. ]\n";
    struct BadFile {
        const char* what;
        std::string text;  // empty: no file at all
        const char* reason;
    };
    const std::string size = "%YAML:1.0\nimage_width: 640\nimage_height: 480\n";
    const BadFile cases[] = {
        // nothing there
        {"missing", "", "no such file"},
        // not YAML at all
        {"garbage", "\x01\x02 this is [ not : yaml {", "not a calibration file"},
        // a YAML file of something else
        {"no size", std::string("%YAML:1.0\n") + matrix, "no image_width"},
        {"no matrix", size, "no camera_matrix"},
        {"2 x 3 matrix",
         size + "camera_matrix: !!opencv-matrix\n   rows: 2\n   cols: 3\n   dt: d\n"
                "   data: [ 400., 0., 320., 0., 400., 240. ]\n",
         "not 3 x 3"},
        {"negative focal length",
         size + "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
                "   data: [ -400., 0., 320., 0., 400., 240., 0., 0., 1. ]\n",
         "no positive focal"},
        // OpenCV's rational model with k4 in use
        {"rational terms",
         size + matrix +
             "distortion_coefficients: !!opencv-matrix\n   rows: 1\n   cols: 8\n   dt: d\n"
             "   data: [ -0.2, 0.05, 0., 0., 0., 0.1, 0., 0. ]\n",
         "beyond k1"},
        {"three terms",
         size + matrix +
             "distortion_coefficients: !!opencv-matrix\n   rows: 1\n   cols: 3\n   dt: d\n"
             "   data: [ -0.2, 0.05, 0. ]\n",
         "4, 5, 8"},
        // Rows counted some way this program never wrote.
        {"rows counted otherwise", size + "rows_counted: \"bottom first\"\n" + matrix,
         "rows_counted is not \"top first, as OpenCV\""},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.text.empty() ? folder.file("none.yml") : file(std::string(c.what) + ".yml", c.text);
        CameraFile camera;
        std::string reason;
        EXPECT_FALSE(readCameraFile(path, camera, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // A folder, a named pipe and a device are not files: refused before they
    // are opened (a pipe would wait for a writer, here for ever).
    const std::string pipe = folder.file("pipe.yml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder.path(), pipe, std::string("/dev/zero")}) {
        CameraFile camera;
        std::string reason;
        EXPECT_FALSE(readCameraFile(path, camera, reason)) << path;
        EXPECT_EQ(reason, "not a regular file") << path;
    }
}

TEST(CameraFilePath, FollowsXdgConfigHomeElseHome) {
    const std::string home = "/home/someone";
    const ScopedEnv homeSet("HOME", home);
    const ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(defaultCameraFilePath(), "/xdg/quorvex/camera.yml");
    xdg.set("relative");  // ignored, as XDG says
    EXPECT_EQ(defaultCameraFilePath(), home + "/.config/quorvex/camera.yml");
    xdg.set("");  // empty: ignored
    EXPECT_EQ(defaultCameraFilePath(), home + "/.config/quorvex/camera.yml");
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

using testing::ScopedEnv;

// Which camera a program films with: --focal, --calibration, the config
// folder's file, or the default; a file that cannot be used is named.
TEST_F(CameraFileTest, ChoosesTheCameraAndNamesAFileItCannotUse) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", folder.path());
    std::filesystem::create_directories(folder.file("quorvex"));
    CameraFile measured;
    measured.lens = LensModel::radial(1280, 960, 1000.0, -0.2, 0.05);
    std::string reason;
    ASSERT_TRUE(writeCameraFile(folder.file("quorvex/camera.yml"), measured, reason)) << reason;
    const std::string wide = folder.file("wide.yml");
    CameraFile wideCamera;
    wideCamera.lens = LensModel::radial(1280, 720, 1000.0, -0.2, 0.05);
    ASSERT_TRUE(writeCameraFile(wide, wideCamera, reason)) << reason;

    // The config folder's file, scaled to the 640 x 480 pictures.
    CameraChoice choice = chooseCamera("", false, 400.0f, 640, 480);
    EXPECT_NEAR(choice.focalAt640Px, 500.0, 1e-3);
    EXPECT_DOUBLE_EQ(choice.lens.fx, 500.0);
    EXPECT_TRUE(choice.warning.empty()) << choice.warning;
    EXPECT_NE(choice.said.find(folder.file("quorvex/camera.yml")), std::string::npos)
        << choice.said;
    // --focal: a pinhole, no file read.
    choice = chooseCamera("", true, 520.0f, 640, 480);
    EXPECT_EQ(choice.focalAt640Px, 520.0f);
    EXPECT_EQ(choice.lens.widthPx, 0);
    EXPECT_NE(choice.said.find("--focal"), std::string::npos) << choice.said;
    // Another shape: the default camera, and why.
    choice = chooseCamera(wide, false, 400.0f, 640, 480);
    EXPECT_EQ(choice.focalAt640Px, 400.0f);
    EXPECT_EQ(choice.lens.widthPx, 0);
    EXPECT_NE(choice.warning.find("camera file " + wide + ": measured for 1280 x 720"),
              std::string::npos)
        << choice.warning;
    // A file that is not there.
    choice = chooseCamera(folder.file("none.yml"), false, 400.0f, 640, 480);
    EXPECT_NE(choice.warning.find("none.yml: no such file; using the default camera"),
              std::string::npos)
        << choice.warning;
    // No file in the config folder: the default, said as such.
    std::remove((folder.file("quorvex/camera.yml")).c_str());
    choice = chooseCamera("", false, 400.0f, 640, 480);
    EXPECT_TRUE(choice.warning.empty());
    EXPECT_NE(choice.said.find("the default"), std::string::npos) << choice.said;
}

}  // namespace
}  // namespace quorvex
