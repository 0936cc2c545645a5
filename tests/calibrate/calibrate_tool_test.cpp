// quorvex-calibrate run as a program: its result on a folder and on a video
// of rendered desk views, its messages and exit statuses.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/desk_views.h"
#include "game_markers.h"
#include "scoped_env.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace quorvex {
namespace {

using testing::TempFolder;
using testing::ToolRun;

// Runs quorvex-calibrate with `args` (already quoted) inside the folder.
ToolRun runTool(const TempFolder& folder, const std::string& args) {
    return testing::runTool(QUORVEX_CALIBRATE_EXE, args, folder.path(), folder.path());
}

// Views of the hand-laid cards from every filming placement, top row first
// as files store them.
std::vector<cv::Mat> deskPictures(float focalPx,
                                  const std::vector<calibrate::CameraPlacement>& placements) {
    CameraModel camera;
    camera.focalPx = focalPx;
    std::vector<cv::Mat> pictures;
    for (const calibrate::CameraPlacement& p : placements) {
        cv::Mat upright;
        cv::flip(calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, nullptr), upright,
                 0);
        pictures.push_back(upright);
    }
    return pictures;
}

class CalibrateTool : public ::testing::Test {
  protected:
    // The tool keeps the camera in the config folder: the folder's own.
    void SetUp() override {
        folder.writeText("marker.cfg", testing::gameMarkerConfig());
        xdg.set(folder.file("config").c_str());
    }

    void writeFolder(const std::string& name, const std::vector<cv::Mat>& pictures) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            folder.writeImage(name + "/view" + std::to_string(10 + i) + ".png", pictures[i]);
        }
    }

    TempFolder folder;
    const testing::ScopedEnv xdg{"XDG_CONFIG_HOME"};  // given back after the test
};

TEST_F(CalibrateTool, MeasuresTheFocalLengthOfAFolderOfPictures) {
    std::filesystem::create_directory(folder.file("views"));
    writeFolder("views", deskPictures(520.0f, calibrate::filmingPlacements()));
    // Pictures of other sizes, one of them first in name order, are left out
    // by name; so is what is not a picture.
    folder.writeImage("views/a.png", cv::Mat(2, 2, CV_8UC3, cv::Scalar(90, 90, 90)));
    folder.writeImage("views/view10b.png", cv::Mat(240, 320, CV_8UC3, cv::Scalar(90, 90, 90)));
    folder.writeText("views/notes.txt", "not a picture");
    std::filesystem::create_symlink("loop.png", folder.file("views/loop.png"));
    const ToolRun run = runTool(folder, "--config marker.cfg views");
    ASSERT_EQ(run.status, 0) << run.errors;
    const char* named[] = {
        "left out views/a.png: 2 x 2 pixels",
        "left out views/view10b.png: 320 x 240 pixels",
        "the focal length comes from the 12 pictures of 640 x 480",
        "skipping views/notes.txt: not a picture",
        "skipping views/loop.png: Too many levels of symbolic links",
    };
    for (const char* line : named) {
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    }
    ASSERT_EQ(run.lines.size(), 3u) << run.errors;
    const nlohmann::json result = nlohmann::json::parse(run.lines.back());
    const double focal = result.at("focal_px").get<double>();
    const double sd = result.at("focal_sd_px").get<double>();
    EXPECT_NEAR(focal, 520.0, 0.005 * 520.0);
    EXPECT_GT(sd, 0.0);
    EXPECT_LT(sd, 0.02 * focal);
    EXPECT_EQ(result.at("pictures").get<int>(), 12);
    EXPECT_GE(result.at("cards").get<int>(), 50);
    EXPECT_LT(result.at("rms_px").get<double>(), 0.5);
    char expected[120];
    std::snprintf(expected, sizeof expected, "focal length %.1f \u00b1 %.1f px from 12 pictures",
                  focal, sd);
    EXPECT_EQ(run.lines[0].rfind(expected, 0), 0u) << run.lines[0];
    // Kept in the config folder, which the tool made, and said where.
    const std::string kept = folder.file("config/quorvex/camera.yml");
    EXPECT_EQ(run.lines[1],
              "camera written to " + kept + ": the game and quorvex-track use it from now on");
    EXPECT_EQ(result.at("camera_file").get<std::string>(), kept);
    CameraFile camera;
    std::string reason;
    ASSERT_TRUE(readCameraFile(kept, camera, reason)) << reason;
    EXPECT_NEAR(camera.lens.fx, focal, 0.05);
    EXPECT_EQ(camera.pictures, 12);
    // A centred camera's principal point is kept at the centre, and the
    // file and the JSON line say it was not measured.
    EXPECT_FALSE(camera.principalFitted);
    EXPECT_EQ(camera.lens.cx, 320.0);
    EXPECT_EQ(camera.lens.cy, 240.0);
    EXPECT_FALSE(result.at("principal_point_fitted").get<bool>());
}

// Runs quorvex-calibrate with `args` inside the folder as the unprivileged
// user "nobody" when the test runs as root, who may read any file; else as
// the test's own user. `dropped` says whether a root test could become nobody.
ToolRun runToolUnprivileged(const TempFolder& folder, const std::string& args, bool& dropped) {
    dropped = true;
    if (::geteuid() != 0) {
        return runTool(folder, args);
    }
    constexpr uid_t kNobody = 65534;
    constexpr int kNoOtherUser = 120;  // no status of the tool's
    // nobody writes the tool's output files and the config folder here.
    EXPECT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(kNoOtherUser);
        }
        ::_exit(runTool(folder, args).status & 0xff);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ToolRun run;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kNoOtherUser) {
        dropped = false;
        return run;
    }
    run.status = WEXITSTATUS(status);
    std::istringstream lines(testing::readFile(folder.file("stdout.txt")));
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
    }
    run.errors = testing::readFile(folder.file("stderr.txt"));
    return run;
}

// One input that cannot be read among many costs that input, not the
// calibration: a picture without read permission and a FIFO on the command
// line, a file that is not a picture, and a picture in the folder that does
// not decode are each named with the reason and left out; the rest
// calibrates.
TEST_F(CalibrateTool, LeavesOutWhatItCannotReadAndCalibratesFromTheRest) {
    std::vector<cv::Mat> pictures = deskPictures(520.0f, calibrate::filmingPlacements());
    const cv::Mat lockedPicture = pictures.back();
    pictures.pop_back();
    std::filesystem::create_directory(folder.file("views"));
    writeFolder("views", pictures);
    // First in name order: a picture whose header says JPEG, the rest missing.
    std::vector<unsigned char> cut;
    ASSERT_TRUE(cv::imencode(".jpg", pictures[0], cut));
    cut.resize(40);
    std::ofstream(folder.file("views/a-cut.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<long>(cut.size()));
    folder.writeImage("locked.png", lockedPicture);
    ASSERT_EQ(::chmod(folder.file("locked.png").c_str(), 0), 0);
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    folder.writeText("notes.txt", "not a picture");
    bool dropped = true;
    const ToolRun run =
        runToolUnprivileged(folder, "--config marker.cfg locked.png views pipe notes.txt", dropped);
    if (!dropped) {
        GTEST_SKIP() << "running as root without a way to become another user: no file can be "
                        "made unreadable";
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    const char* named[] = {
        "cannot read locked.png: Permission denied",
        "cannot read views/a-cut.jpg: not a readable image",
        "cannot read pipe: not a regular file (a FIFO)",
        "cannot read notes.txt: not a readable image, folder of images or video",
    };
    for (const char* line : named) {
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    }
    ASSERT_EQ(run.lines.size(), 3u) << run.errors;
    const nlohmann::json result = nlohmann::json::parse(run.lines.back());
    EXPECT_EQ(result.at("pictures").get<int>(), 11) << "the folder's pictures, not the locked one";
    EXPECT_NEAR(result.at("focal_px").get<double>(), 520.0, 0.01 * 520.0);
}

// A 640 x 480 camera's pictures scaled to 640 x 360, as a video converted to
// another shape would be: no focal length is recommended.
TEST_F(CalibrateTool, RefusesStretchedPictures) {
    std::filesystem::create_directory(folder.file("wide"));
    std::vector<cv::Mat> pictures = deskPictures(520.0f, calibrate::filmingPlacements());
    for (cv::Mat& picture : pictures) {
        cv::resize(cv::Mat(picture), picture, cv::Size(640, 360), 0, 0, cv::INTER_AREA);
    }
    writeFolder("wide", pictures);
    const ToolRun run = runTool(folder, "--config marker.cfg wide");
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("the pictures look stretched"), std::string::npos) << run.errors;
    EXPECT_TRUE(run.lines.empty());
}

TEST_F(CalibrateTool, MeasuresTheFocalLengthOfAVideo) {
    // A lossless video at 3 frames a second: every frame is used.
    const std::string video = folder.file("desk.avi");
    cv::VideoWriter writer(video, cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 3.0, {640, 480});
    ASSERT_TRUE(writer.isOpened());
    for (const cv::Mat& picture : deskPictures(700.0f, calibrate::filmingPlacements())) {
        writer.write(picture);
    }
    writer.release();
    const ToolRun run = runTool(folder, "--config marker.cfg desk.avi");
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json result = nlohmann::json::parse(run.lines.back());
    EXPECT_NEAR(result.at("focal_px").get<double>(), 700.0, 0.02 * 700.0);
    EXPECT_EQ(result.at("pictures").get<int>(), 12);
}

TEST_F(CalibrateTool, SaysWhyItCannotCalibrate) {
    const std::vector<calibrate::CameraPlacement> fromAbove = {{0.5f, 90.0f, 0.0f, 0.0f, 0, 0},
                                                               {0.55f, 90.0f, 40.0f, 0.0f, 0, 0}};
    std::filesystem::create_directory(folder.file("blank"));
    folder.writeImage("blank/a.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
    folder.writeImage("blank/b.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(200, 200, 200)));
    std::filesystem::create_directory(folder.file("above"));
    writeFolder("above", deskPictures(520.0f, fromAbove));
    std::filesystem::create_directory(folder.file("one"));
    // One picture from far to the right: three or fewer cards whole in view.
    const std::vector<calibrate::CameraPlacement> aside = {{0.25f, 45.0f, 0.0f, 0.0f, 0.14f, 0.0f}};
    writeFolder("one", deskPictures(520.0f, aside));
    folder.writeText("notes.txt", "not a picture");
    folder.writeText("bad.cfg", "zz # 0.05\n");
    std::filesystem::create_symlink("loop.png", folder.file("loop.png"));
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    // One far picture at a steep angle: its cards do not pin the focal length down.
    std::filesystem::create_directory(folder.file("far"));
    writeFolder("far", deskPictures(600.0f, {{1.3f, 62.0f, 8.0f, 0.0f, 0.0f, 0.0f}}));
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        // Calibration impossible: status 1.
        {"--config marker.cfg blank", 1, "no card found"},
        {"--config marker.cfg one", 1, "too few views"},
        {"--config marker.cfg above", 1, "views too frontal to tell the focal length"},
        {"--config marker.cfg missing.png", 1, "cannot read missing.png: no such file"},
        {"--config marker.cfg notes.txt", 1, "cannot read notes.txt"},
        {"--config marker.cfg loop.png", 1,
         "cannot read loop.png: Too many levels of symbolic links"},
        // A FIFO is refused unopened: opening it would wait for a writer.
        {"--config marker.cfg pipe", 1, "cannot read pipe: not a regular file (a FIFO)"},
        {"--config marker.cfg missing.png pipe notes.txt", 1, "no picture could be read"},
        {"--config marker.cfg far", 1, "the views do not pin the focal length down"},
        {"--config bad.cfg blank", 1, "marker file bad.cfg"},
        {"--config marker.cfg --camera 99 --seconds 1", 1, "cannot open camera 99"},
        // Usage errors: status 2.
        {"", 2, "no INPUT given"},
        {"--camera", 2, "--camera needs a value"},
        {"--camera one", 2, "--camera takes a number from 0 to 99"},
        {"--camera 2 blank", 2, "either INPUTs or --camera"},
        {"--seconds 5 blank", 2, "--seconds goes with --camera"},
        {"--camera 0 --seconds 0", 2, "--seconds takes a number from 1 to 600"},
        {"--camera 0 --seconds 601", 2, "--seconds takes a number from 1 to 600, not '601'"},
        {"--camera 100", 2, "--camera takes a number from 0 to 99, not '100'"},
        {"--camera 0 --seconds", 2, "--seconds needs a value"},
        {"--frobnicate blank", 2, "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(folder, c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.args << "\n" << run.errors;
        EXPECT_TRUE(run.lines.empty()) << c.args << ": no result on standard output";
    }
}

}  // namespace
}  // namespace quorvex
