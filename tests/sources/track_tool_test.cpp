// quorvex-track run as a program: its JSON lines on a rendered picture, a
// folder and a video, and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cards/game_cards.h"
#include "game_markers.h"
#include "pose/camera_file.h"
#include "sources/marker_renderer.h"
#include "sources/virtual_desk.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace quorvex {
namespace {

using testing::gameMarkerConfig;
using testing::TempFolder;
using testing::ToolRun;
using Json = nlohmann::json;

// One output line as JSON; a line that is not valid JSON (or not UTF-8)
// throws and fails the test that reads it.
Json parseJson(const std::string& line) {
    return Json::parse(line);
}

// What quorvex-track says once on standard error when it reads the game's
// marker file: its table and bumper 2 cards, and bumper 2 and bumper 1
// turned, differ in two code cells each.
const std::string kLookAlikeWarnings =
    "quorvex-track: Warning: the table (code 66) and the bumper 2 (code 6066) differ in only 2 "
    "code cells: a glare or a shadow on them can make one read as the other\n"
    "quorvex-track: Warning: the bumper 2 (code 6066) and the bumper 1 (code 9dd0) differ in "
    "only 2 code cells: a glare or a shadow on them can make one read as the other\n";

// Standard error without the look-alike warnings in front.
std::string afterLookAlikeWarnings(const std::string& errors) {
    return errors.rfind(kLookAlikeWarnings, 0) == 0 ? errors.substr(kLookAlikeWarnings.size())
                                                    : errors;
}

// Runs quorvex-track with `args` (already quoted) in the folder `cwd`.
ToolRun runTrack(const TempFolder& folder, const std::string& args, const std::string& cwd) {
    return testing::runTool(QUORVEX_TRACK_EXE, args, cwd, folder.path());
}

struct Truth {
    int code;
    float size;
    MarkerPose pose;
    cv::Point2f corners[4];  // stored-frame pixels
};

// Three markers in different turns over a plain grey ground, ink at grey 30
// so that a threshold below it sees no marker at all.
class TrackTool : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.writeText("marker.cfg", gameMarkerConfig());
        cv::Mat stored(480, 640, CV_8UC3, cv::Scalar(150, 160, 170));
        MarkerAppearance look;
        look.ink = cv::Vec3b(30, 30, 30);
        look.paper = cv::Vec3b(225, 225, 225);
        const GameCard& table = gameCard(CardRole::Table);
        const GameCard& bumper = gameCard(CardRole::Bumper1);
        const GameCard& button = gameCard(CardRole::RightButton);
        truths = {
            {table.code, table.sizeM, viewPose(-0.09f, 0.04f, 0.45f, 0.3f, 0.5f, 0.4f), {}},
            {bumper.code, bumper.sizeM, viewPose(0.1f, 0.05f, 0.5f, 1.7f, 0.35f, 2.0f), {}},
            {button.code, button.sizeM, viewPose(0.0f, -0.1f, 0.42f, -2.6f, 0.6f, -1.0f), {}}};
        for (Truth& t : truths) {
            ASSERT_TRUE(renderMarker(stored, t.code, t.size, t.pose, t.corners, look));
        }
        cv::flip(stored, picture, 0);  // files store the top row first
        picturePath = folder.writeImage("scene.png", picture);
    }

    std::string quoted(const std::string& s) const { return "'" + s + "'"; }
    std::string config() const { return "--config " + quoted(folder.file("marker.cfg")) + " "; }

    void expectScene(const Json& line) const {
        const Json& markers = line["markers"];
        ASSERT_EQ(truths.size(), markers.size());
        int previousCode = -1;
        for (size_t m = 0; m < markers.size(); ++m) {
            const Json& found = markers[m];
            const int code = found["code"].get<int>();
            SCOPED_TRACE("code " + std::to_string(code));
            EXPECT_GT(code, previousCode) << "markers by increasing code";
            previousCode = code;
            const Truth* truth = nullptr;
            for (const Truth& t : truths) {
                truth = t.code == code ? &t : truth;
            }
            ASSERT_NE(nullptr, truth);
            for (int i = 0; i < 4; ++i) {
                // Stored row y is file row 479 - y.
                const cv::Point2f expected(truth->corners[i].x, 479.0f - truth->corners[i].y);
                const cv::Point2f got(static_cast<float>(found["corners"][i][0].get<double>()),
                                      static_cast<float>(found["corners"][i][1].get<double>()));
                EXPECT_LT(cv::norm(got - expected), 0.3)
                    << "corner " << i << " at " << got << ", expected " << expected;
            }
            const MarkerPose& p = truth->pose;
            const double distance = std::sqrt(p.t.x * p.t.x + p.t.y * p.t.y + p.t.z * p.t.z);
            const double t[3] = {p.t.x, p.t.y, p.t.z};
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(t[k], found["t"][k].get<double>(), 0.01 * distance) << "t" << k;
            }
            const double q[4] = {p.q.x, p.q.y, p.q.z, p.q.w};
            double dot = 0.0;
            for (int k = 0; k < 4; ++k) {
                dot += q[k] * found["q"][k].get<double>();
            }
            EXPECT_LT(2.0 * std::acos(std::min(1.0, std::fabs(dot))) * 180.0 / M_PI, 1.0);
        }
    }

    TempFolder folder;
    std::vector<Truth> truths;
    cv::Mat picture;
    std::string picturePath;
};

TEST_F(TrackTool, LookAlikeCardsAreNamedOnce) {
    const std::string pic = quoted(picturePath);
    const ToolRun run = runTrack(folder, config() + pic + " " + pic + " " + pic, folder.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(kLookAlikeWarnings, run.errors);
}

TEST_F(TrackTool, CornersInThePicturesOwnPixels) {
    const ToolRun run = runTrack(folder, config() + quoted(picturePath), folder.path());
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_EQ(1u, run.lines.size());
    const Json line = parseJson(run.lines[0]);
    EXPECT_EQ(picturePath, line["frame"].get<std::string>());
    // Tracking a picture takes time; a clock that was never read says 0.
    EXPECT_TRUE(line["ms"].is_number_float());
    EXPECT_GT(line["ms"].get<double>(), 0.0);
    expectScene(line);
    // The line's layout: ": " and ", " between items, times and corners to
    // a thousandth, poses to six significant digits.
    const std::string number = "-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?";
    const std::string fixed = "-?[0-9]+\\.[0-9]{3}";
    const std::string corner = "\\[" + fixed + ", " + fixed + "\\]";
    const std::string marker = "\\{\"code\": [0-9]+, \"corners\": \\[" + corner + ", " + corner +
                               ", " + corner + ", " + corner + "\\], \"t\": \\[" + number + ", " +
                               number + ", " + number + "\\], \"q\": \\[" + number + ", " + number +
                               ", " + number + ", " + number + "\\]\\}";
    const std::regex layout("\\{\"frame\": \"[^\"]*\", \"ms\": " + fixed + ", \"markers\": \\[" +
                            marker + "(, " + marker + ")*\\]\\}");
    EXPECT_TRUE(std::regex_match(run.lines[0], layout)) << run.lines[0];
}

// A folder in name order (an unreadable picture reported, the rest still
// read) and a video, whose frames are numbered.
TEST_F(TrackTool, FoldersAndVideos) {
    TempFolder shots;
    shots.writeImage("b.png", picture);
    shots.writeImage("a.png", picture);
    shots.writeText("c.png", std::string("\x89PNG\r\n\x1a\n", 8) + "cut short");
    shots.writeImage("d.png", picture);
    const std::string video = folder.file("clip.avi");
    {
        cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0,
                               picture.size());
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 3; ++i) {
            writer.write(picture);
        }
    }
    const ToolRun run =
        runTrack(folder, config() + quoted(shots.path()) + " " + quoted(video), folder.path());
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.errors.find("c.png")) << run.errors;
    ASSERT_EQ(6u, run.lines.size());
    const char* names[] = {"a.png", "b.png", "d.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const Json line = parseJson(run.lines[i]);
        EXPECT_EQ(shots.file(names[i]), line["frame"].get<std::string>());
        expectScene(line);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("video frame " + std::to_string(i));
        const Json line = parseJson(run.lines[3 + i]);
        EXPECT_TRUE(line["frame"].is_number_integer());
        EXPECT_EQ(i, line["frame"].get<int>());
        EXPECT_EQ(3u, line["markers"].size());
    }
}

TEST_F(TrackTool, ArgumentsAndExitStatuses) {
    const std::string pic = quoted(picturePath);
    // Saved by an editor that starts its texts with a byte-order mark.
    folder.writeText("bom.cfg", "\xEF\xBB\xBF" + gameMarkerConfig());
    struct Case {
        const char* what;
        std::string args;
        int status;
        const char* errorSays;  // in standard error ("": standard error stays empty)
        int lines;              // JSON lines on standard output (-1: not JSON)
        int markersPerLine;
    };
    const Case cases[] = {
        {"no input", config(), 2, "Usage: quorvex-track", 0, 0},
        {"unknown option", "--frobnicate " + pic, 2, "unknown option --frobnicate", 0, 0},
        {"threshold above 255", config() + "--threshold 256 " + pic, 2, "--threshold", 0, 0},
        {"negative threshold", config() + "--threshold -5 " + pic, 2, "--threshold", 0, 0},
        {"threshold of another word", config() + "--threshold automatic " + pic, 2, "--threshold",
         0, 0},
        {"threshold not a number", config() + "--threshold ten " + pic, 2, "--threshold", 0, 0},
        {"threshold without its value", config() + pic + " --threshold", 2, "needs a value", 0, 0},
        {"missing marker file", "--config nowhere.cfg " + pic, 1, "nowhere.cfg", 0, 0},
        {"one input missing", config() + pic + " missing.png " + pic, 1, "missing.png", 2, 3},
        {"threshold below the ink", config() + "--threshold 20 " + pic, 0, "", 1, 0},
        {"threshold set", config() + "--threshold 140 " + pic, 0, "", 1, 3},
        {"odd threshold set", config() + "--threshold 121 " + pic, 0, "", 1, 3},
        {"highest threshold: paper and ink both dark", config() + "--threshold 255 " + pic, 0, "",
         1, 0},
        {"automatic threshold", config() + "--threshold auto " + pic, 0, "", 1, 3},
        {"automatic by default", config() + pic, 0, "", 1, 3},
        // Without --config the working folder's marker.cfg (the one config() names).
        {"the working folder's marker file", pic, 0, "", 1, 3},
        {"marker file with a byte-order mark", "--config bom.cfg " + pic, 0, "", 1, 3},
        {"help", "--help", 0, "", -1, 0},
        {"help wins over a bad option", "--frobnicate --threshold --help", 0, "", -1, 0},
        {"values after =",
         "--config=" + quoted(folder.file("marker.cfg")) + " --threshold=140 " + pic, 0, "", 1, 3},
        {"an input after --", config() + "-- " + pic, 0, "", 1, 3},
        {"help after -- is an input", config() + "-- --help", 1, "--help", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.args);
        const ToolRun run = runTrack(folder, c.args, folder.path());
        EXPECT_EQ(c.status, run.status) << run.errors;
        if (*c.errorSays == '\0') {
            EXPECT_EQ("", afterLookAlikeWarnings(run.errors));
        } else {
            EXPECT_NE(std::string::npos, run.errors.find(c.errorSays)) << run.errors;
        }
        if (c.status == 2) {
            EXPECT_NE(std::string::npos, run.errors.find("Usage:")) << run.errors;
        }
        if (c.lines < 0) {
            continue;
        }
        ASSERT_EQ(static_cast<size_t>(c.lines), run.lines.size());
        for (const std::string& text : run.lines) {
            EXPECT_EQ(static_cast<size_t>(c.markersPerLine), parseJson(text)["markers"].size());
        }
    }
}

// The tool a player runs when a card is not recognised says so, and reads
// data/marker.cfg under the folder it is started in.
TEST_F(TrackTool, HelpAndDefaultMarkerFile) {
    const ToolRun help = runTrack(folder, "--help", folder.path());
    EXPECT_EQ(0, help.status);
    std::string text;
    for (const std::string& line : help.lines) {
        text += line + "\n";
    }
    EXPECT_NE(std::string::npos, text.find("Usage: quorvex-track")) << text;
    EXPECT_NE(std::string::npos, text.find("not recognised")) << text;
    const ToolRun version = runTrack(folder, "--version", folder.path());
    EXPECT_EQ(0, version.status);
    ASSERT_EQ(1u, version.lines.size());
    EXPECT_TRUE(std::regex_match(version.lines[0], std::regex("quorvex-track [0-9]+\\.[0-9.]+")))
        << version.lines[0];

    ASSERT_EQ(0, std::system(("mkdir '" + folder.file("data") + "'").c_str()));
    folder.writeText("data/marker.cfg", gameMarkerConfig());
    const ToolRun run = runTrack(folder, "scene.png", folder.path());
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_EQ(1u, run.lines.size());
    expectScene(parseJson(run.lines[0]));
}

// Names that need escaping still give valid JSON.
TEST_F(TrackTool, FileNamesAreEscaped) {
    const std::string odd = folder.writeImage("say \"cheese\" \\ now.png", picture);
    const ToolRun run = runTrack(folder, config() + quoted(odd), folder.path());
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_EQ(1u, run.lines.size());
    EXPECT_EQ(odd, parseJson(run.lines[0])["frame"].get<std::string>());
}

// A file name that is not UTF-8 still gives valid JSON: each bad byte is
// U+FFFD in the name.
TEST_F(TrackTool, FileNamesThatAreNotUtf8AreReplaced) {
    const std::string odd = folder.writeImage("shot-\xff\xfe-\xc3.png", picture);
    const ToolRun run = runTrack(folder, config() + quoted(odd), folder.path());
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_EQ(1u, run.lines.size());
    const std::string replacement = "\xef\xbf\xbd";
    EXPECT_EQ(folder.file("shot-" + replacement + replacement + "-" + replacement + ".png"),
              parseJson(run.lines[0])["frame"].get<std::string>());
    expectScene(parseJson(run.lines[0]));
}

// The marker file goes through the game's reader: its message names the file,
// the line and the reason, and the tool ends with status 1.
TEST_F(TrackTool, MarkerFileErrorsNameTheLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"text after the size", "66#0.08f\n",
         "Could not read marker size! (bad.cfg line 1: \"0.08f\" is not a size)"},
        {"empty file", "", "No markers listed!"},
        {"negative sizes", "66#-0.08\n9dd0#-0.05\n", "line 1: -0.08 m (-80 mm) is not between"},
        {"duplicate line", "66#0.08\n66#0.5\n", "line 2: code 66 is already on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeText("bad.cfg", c.text);
        const ToolRun run =
            runTrack(folder, "--config bad.cfg " + quoted(picturePath), folder.path());
        EXPECT_EQ(1, run.status);
        EXPECT_TRUE(run.lines.empty()) << "no frame is tracked with a bad marker file";
        EXPECT_NE(std::string::npos, run.errors.find(c.says)) << run.errors;
    }
}

// A card filmed by a 520 px camera: --focal 520 gives its true distance,
// the designed 400 px does not; a focal length out of range is a usage error.
TEST(TrackToolFocal, TheFocalLengthReachesThePose) {
    TempFolder folder;
    folder.writeText("marker.cfg", gameMarkerConfig());
    CameraModel camera;
    camera.focalPx = 520.0f;
    cv::Mat stored(480, 640, CV_8UC3, cv::Scalar(150, 160, 170));
    cv::Point2f corners[4];
    const MarkerPose truth = viewPose(-0.02f, 0.03f, 0.55f, 0.2f, 0.45f, 0.8f);
    const GameCard& table = gameCard(CardRole::Table);
    ASSERT_TRUE(
        renderMarker(stored, table.code, table.sizeM, truth, corners, MarkerAppearance(), camera));
    cv::Mat picture;
    cv::flip(stored, picture, 0);
    folder.writeImage("card.png", picture);
    const struct {
        std::string focal;
        float expectedZ;
        const char* what;
    } cases[] = {
        {"--focal 520 ", truth.t.z, "the filming camera's focal length"},
        {"", truth.t.z * 400.0f / 520.0f, "the designed 400 px: too near"},
    };
    for (const auto& c : cases) {
        const ToolRun run =
            runTrack(folder, "--config marker.cfg " + c.focal + "card.png", folder.path());
        ASSERT_EQ(0, run.status) << c.what << ": " << run.errors;
        ASSERT_EQ(1u, run.lines.size()) << c.what;
        const Json line = parseJson(run.lines[0]);
        ASSERT_EQ(1u, line["markers"].size()) << c.what;
        EXPECT_NEAR(line["markers"][0]["t"][2].get<double>(), c.expectedZ, 0.003) << c.what;
    }
    for (const char* bad : {"99", "5001", "wide", ""}) {
        const ToolRun run =
            runTrack(folder, std::string("--config marker.cfg --focal '") + bad + "' card.png",
                     folder.path());
        EXPECT_EQ(2, run.status) << bad;
        EXPECT_NE(std::string::npos, run.errors.find("--focal takes a focal length")) << bad;
    }
}

// A picture through a webcam's lens and its camera file: the tool undistorts
// the corners for the pose and says which file it uses; a file it cannot use
// is named with the reason.
TEST(TrackToolCamera, UsesTheCameraFileItIsGiven) {
    TempFolder folder;
    folder.writeText("marker.cfg", gameMarkerConfig());
    VirtualDesk desk(gameCardEntries(), false);
    ASSERT_TRUE(desk.setLens(-0.25, 0.08));
    for (const MarkerFileEntry& card : gameCardEntries()) {
        desk.setCardShift(card.code, -0.17f, 0.0f);  // the table near the left edge
    }
    desk.setTime(0.0);
    cv::Mat upright;
    cv::flip(desk.grabFrame(), upright, 0);
    folder.writeImage("desk.png", upright);
    MarkerPose truth;
    ASSERT_TRUE(desk.cardPose(kTableMarkerCode, truth));
    CameraFile camera;
    camera.lens = LensModel::radial(640, 480, 400.0, -0.25, 0.08);
    std::string reason;
    ASSERT_TRUE(writeCameraFile(folder.file("camera.yml"), camera, reason)) << reason;

    const auto tableOffsetMm = [&](const ToolRun& run) -> double {
        const Json line = parseJson(run.lines.at(0));
        for (const Json& marker : line.at("markers")) {
            if (marker.at("code").get<int>() == kTableMarkerCode) {
                const std::vector<double> t = marker.at("t").get<std::vector<double>>();
                return 1000.0 *
                       std::sqrt(std::pow(t[0] - truth.t.x, 2) + std::pow(t[1] - truth.t.y, 2) +
                                 std::pow(t[2] - truth.t.z, 2));
            }
        }
        return INFINITY;
    };
    const std::string config = "--config '" + folder.file("marker.cfg") + "' ";
    const ToolRun withFile =
        runTrack(folder, config + "--calibration '" + folder.file("camera.yml") + "' desk.png",
                 folder.path());
    ASSERT_EQ(0, withFile.status) << withFile.errors;
    EXPECT_NE(withFile.errors.find("Camera: " + folder.file("camera.yml")), std::string::npos)
        << withFile.errors;
    const ToolRun pinhole = runTrack(folder, config + "--focal 400 desk.png", folder.path());
    ASSERT_EQ(0, pinhole.status) << pinhole.errors;
    EXPECT_LT(tableOffsetMm(withFile), 3.0);
    EXPECT_GT(tableOffsetMm(pinhole), 2.0 * tableOffsetMm(withFile));

    const ToolRun missing = runTrack(
        folder, config + "--calibration '" + folder.file("none.yml") + "' desk.png", folder.path());
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(missing.errors.find("camera file " + folder.file("none.yml") + ": no such file"),
              std::string::npos)
        << missing.errors;
    const ToolRun both =
        runTrack(folder, config + "--focal 500 --calibration camera.yml desk.png", folder.path());
    EXPECT_EQ(2, both.status);
    EXPECT_NE(both.errors.find("--focal and --calibration do not go together"), std::string::npos)
        << both.errors;
}

}  // namespace
}  // namespace quorvex
