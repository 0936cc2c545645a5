// Camera files checked as the calibration checks its own result, and
// written so that a write cut short leaves the old file whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core/persistence.hpp>
#include <string>
#include <vector>

#include "folders/file_replace.h"
#include "pose/camera_file.h"
#include "pose/lens_model.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

// A camera as any program writing OpenCV's format would give it: picture
// size, focal lengths across and up, principal point at the centre, k1, k2,
// and p1, p2 as OpenCV has them. The centre is the game's pinhole's (stored
// row height / 2, OpenCV's row height / 2 - 1): the checks below are of the
// lens terms, whose limits some cases lie within a pixel of.
struct FileCamera {
    int width, height;
    double fx, fy, k1, k2;
    double p1 = 0.0, p2 = 0.0;
};

void writeOpenCvFile(const std::string& path, const FileCamera& c) {
    const cv::Matx33d k(c.fx, 0.0, 0.5 * c.width, 0.0, c.fy, 0.5 * c.height - 1.0, 0.0, 0.0, 1.0);
    const cv::Mat d = (cv::Mat_<double>(1, 5) << c.k1, c.k2, c.p1, c.p2, 0.0);
    cv::FileStorage fs(path, cv::FileStorage::WRITE);
    fs << "image_width" << c.width << "image_height" << c.height;
    fs << "camera_matrix" << cv::Mat(k) << "distortion_coefficients" << d;
}

struct CheckCase {
    const char* what;
    FileCamera camera;
    const char* refusal;  // part of the reason; nullptr: the file is taken
};

// At 640 x 480 and 400 px the picture's corner lies at 1.0 in normalised
// units: a positive k1 takes it to the r with r (1 + k1 r^2) = 1, half its
// distance at k1 = 4.
const CheckCase kChecks[] = {
    {"a webcam's lens", {640, 480, 500.0, 500.0, -0.25, 0.08}, nullptr},
    {"the calibration's strong barrel", {640, 480, 400.0, 400.0, -0.35, 0.12}, nullptr},
    {"the calibration's pincushion", {640, 480, 400.0, 400.0, 0.1, 0.0}, nullptr},
    {"a larger picture", {1280, 960, 1000.0, 1000.0, -0.2, 0.05}, nullptr},
    // Focal lengths across and up: 2.5 % of their mean apart is taken, 3.5 %
    // is not, nor 400 and 600 (which were taken as a 500 px pinhole).
    {"focal lengths 2.5 % apart", {640, 480, 493.75, 506.25, 0.0, 0.0}, nullptr},
    {"focal lengths 3.5 % apart", {640, 480, 491.25, 508.75, 0.0, 0.0}, "3.5 % apart"},
    {"focal lengths 400 and 600", {640, 480, 400.0, 600.0, 0.0, 0.0}, "40.0 % apart"},
    // r (1 - 0.6 r^2) peaks at 0.50 and turns back before the corner's 1.0.
    {"a lens that folds the picture", {640, 480, 400.0, 400.0, -0.6, 0.0}, "folds the picture"},
    // Positive k1 never folds; it squeezes the picture toward its centre.
    {"k1 50", {640, 480, 400.0, 400.0, 50.0, 0.0}, "takes the picture's corner to 0.25"},
    {"k1 3.8: the corner just beyond half", {640, 480, 400.0, 400.0, 3.8, 0.0}, nullptr},
    {"k1 4.2: the corner just within half", {640, 480, 400.0, 400.0, 4.2, 0.0}, "corner to 0.49"},
    // A barrel that does not fold but puts the corner beyond twice its
    // distance: r (1 - 0.3 r^2 + 0.042 r^4) is 0.94 at r = 2.
    {"a barrel past twice", {640, 480, 400.0, 400.0, -0.3, 0.042}, "corner to 2.0"},
    {"a barrel within twice", {640, 480, 400.0, 400.0, -0.3, 0.046}, nullptr},
    // Tangential terms: a webcam's are a few thousandths; at 0.1 no point of
    // the straightened picture lands on the corner.
    {"small tangential terms", {640, 480, 400.0, 400.0, -0.25, 0.08, 0.002, -0.001}, nullptr},
    {"tangential terms that cannot be undone",
     {640, 480, 400.0, 400.0, -0.25, 0.08, 0.1, 0.1},
     "cannot be undone at the picture's corners"},
    {"focal length 90 px", {640, 480, 90.0, 90.0, 0.0, 0.0}, "outside what the game takes"},
    {"focal length 6000 px at 1280", {1280, 960, 12000.0, 12000.0, 0.0, 0.0}, "6000.0 px"},
    {"focal length 5000 px", {640, 480, 5000.0, 5000.0, 0.0, 0.0}, nullptr},
};

class CameraFileChecks : public ::testing::Test {
  protected:
    testing::TempFolder folder;
};

// Each file through the reader and through the camera a program chooses:
// taken whole, or refused with the reason, named with the file, and the
// default camera used instead.
TEST_F(CameraFileChecks, RefusesWhatTheCalibrationWouldNotMeasure) {
    int index = 0;
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("camera-" + std::to_string(index++) + ".yml");
        writeOpenCvFile(path, c.camera);
        CameraFile camera;
        std::string reason;
        const bool read = readCameraFile(path, camera, reason);
        const CameraChoice choice = chooseCamera(path, false, 400.0f, 640, 480);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(read) << reason;
            EXPECT_EQ(choice.warning, "");
            EXPECT_EQ(choice.lens.widthPx, 640);
            EXPECT_NEAR(choice.lens.fx, c.camera.fx * 640.0 / c.camera.width, 1e-9);
            EXPECT_NEAR(choice.focalAt640Px,
                        0.5 * (c.camera.fx + c.camera.fy) * 640.0 / c.camera.width, 1e-3);
            continue;
        }
        EXPECT_FALSE(read) << "taken: k1 " << camera.lens.k1 << ", fx " << camera.lens.fx;
        EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
        EXPECT_EQ(choice.warning,
                  "camera file " + path + ": " + reason + "; using the default camera");
        EXPECT_EQ(choice.lens.widthPx, 0);
        EXPECT_EQ(choice.focalAt640Px, 400.0f);
        EXPECT_NE(choice.said.find("the default"), std::string::npos) << choice.said;
    }
}

// A camera file in a folder of its own.
class CameraFileWriting : public ::testing::Test {
  protected:
    static CameraFile cameraOf(double focalPx) {
        CameraFile camera;
        camera.lens = LensModel::radial(640, 480, focalPx, -0.25, 0.08);
        camera.calibratedOn = "2026-12-16T04:30:00";
        return camera;
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The focal length of the camera `path` holds; 0 when it cannot be read.
    static double focalIn(const std::string& path) {
        CameraFile camera;
        std::string reason;
        return readCameraFile(path, camera, reason) ? camera.lens.fx : 0.0;
    }

    testing::TempFolder folder;
    const std::string path = folder.file("camera.yml");
};

// A write that fails at any step (the disk full half way through the text,
// the flush, the rename) leaves the camera file as it was, whole, and no
// temporary file beside it.
TEST_F(CameraFileWriting, AWriteThatFailsKeepsTheOldFileWhole) {
    enum class Step { HalfWay, Flush, Rename };
    const struct {
        const char* what;
        Step fails;
    } cases[] = {
        {"the disk full half way", Step::HalfWay},
        {"the flush", Step::Flush},
        {"the rename", Step::Rename},
    };
    std::string reason;
    ASSERT_TRUE(writeCameraFile(path, cameraOf(500.0), reason)) << reason;
    const std::string before = testing::readFile(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileCalls calls = FileCalls::system();
        std::size_t written = 0;
        calls.write = [&](int fd, const char* data, std::size_t size) -> long {
            // Half the text goes out a byte at a time, then the disk is full.
            if (c.fails == Step::HalfWay && written >= before.size() / 2) {
                errno = ENOSPC;
                return -1;
            }
            const long n = static_cast<long>(::write(fd, data, size > 0 ? 1 : 0));
            written += n > 0 ? static_cast<std::size_t>(n) : 0;
            return n;
        };
        if (c.fails == Step::Flush) {
            calls.fsync = [](int) {
                errno = EIO;
                return -1;
            };
        }
        if (c.fails == Step::Rename) {
            calls.rename = [](const char*, const char*) {
                errno = EXDEV;
                return -1;
            };
        }
        reason.clear();
        EXPECT_FALSE(writeCameraFile(path, cameraOf(600.0), reason, calls));
        EXPECT_NE(reason, "");
        EXPECT_EQ(testing::readFile(path), before);
        EXPECT_EQ(focalIn(path), 500.0);
        EXPECT_EQ(names(), std::vector<std::string>{"camera.yml"});
    }
    // And the same write, nothing failing, replaces it.
    ASSERT_TRUE(writeCameraFile(path, cameraOf(600.0), reason)) << reason;
    EXPECT_EQ(focalIn(path), 600.0);
    EXPECT_EQ(names(), std::vector<std::string>{"camera.yml"});
}

// quorvex-calibrate stopped while it writes (here by the file size limit,
// whose signal ends the program as a kill would) leaves the camera there
// before it, whole: the new one was going to a file of its own.
TEST_F(CameraFileWriting, AProgramStoppedWhileWritingLeavesTheOldFile) {
    std::string reason;
    ASSERT_TRUE(writeCameraFile(path, cameraOf(500.0), reason)) << reason;
    const std::string before = testing::readFile(path);
    const auto writeUnderSizeLimit = [this] {
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        writeCameraFile(path, cameraOf(600.0), why);
        std::_Exit(0);
    };
    EXPECT_EXIT(writeUnderSizeLimit(), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(testing::readFile(path), before);
    EXPECT_EQ(focalIn(path), 500.0);
}

// A camera file that is a link: the file it leads to is replaced and the
// link stays. A pipe or a folder at the name is refused and left as it is
// (a device or a pipe replaced by a plain file would be lost to whatever
// used it).
TEST_F(CameraFileWriting, ALinkIsFollowedAndWhatIsNoFileRefused) {
    std::filesystem::create_directories(folder.file("kept"));
    const std::string kept = folder.file("kept/camera.yml");
    std::string reason;
    ASSERT_TRUE(writeCameraFile(kept, cameraOf(500.0), reason)) << reason;
    std::filesystem::create_symlink(kept, path);
    ASSERT_TRUE(writeCameraFile(path, cameraOf(600.0), reason)) << reason;
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(focalIn(kept), 600.0);

    const std::string pipe = folder.file("pipe.yml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& target : {pipe, folder.file("kept")}) {
        SCOPED_TRACE(target);
        reason.clear();
        EXPECT_FALSE(writeCameraFile(target, cameraOf(600.0), reason));
        EXPECT_EQ(reason, "not a regular file");
    }
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(names(), (std::vector<std::string>{"camera.yml", "kept", "pipe.yml"}));
}

}  // namespace
}  // namespace quorvex
