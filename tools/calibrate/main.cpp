// quorvex-calibrate [--markers FILE] [--output FILE] INPUT... | --camera N [--seconds S]
//
// Measures the webcam's focal length and lens from pictures of the game's
// cards on the desk and keeps them in the camera file. An input or a picture
// that cannot be read is named and left out. Exit status: 0 calibrated, 1 no
// calibration (no picture readable, no card, too few or too frontal views, a
// focal length not pinned down, out of the game's range, or pixels that are
// not square), 2 bad arguments.
#include <opencv2/videoio.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calibration/calibration.h"
#include "calibration/calibration_session.h"
#include "cli/command_line.h"
#include "frame_inputs.h"
#include "sources/image_source.h"
#include "tool_main.h"

namespace quorvex::calibrate {
namespace {

constexpr int kDefaultSeconds = 15;  // of filming with --camera
constexpr int kRequestedWidthPx = 640;
constexpr int kRequestedHeightPx = 480;

const char kUsage[] =
    "Usage: quorvex-calibrate [--markers FILE] [--output FILE] INPUT...\n"
    "       quorvex-calibrate [--markers FILE] [--output FILE] --camera N [--seconds S]\n";

const char kHelp[] =
    "Measures your webcam's focal length and lens from pictures of the game's\n"
    "cards and keeps them in the camera file, which the game and quorvex-track\n"
    "then use: ~/.config/quorvex/camera.yml ($XDG_CONFIG_HOME/quorvex/ when set)\n"
    "or --output FILE, in OpenCV's calibration format.\n"
    "\n"
    "Lay the cards on the desk as for play (any arrangement will do) and take\n"
    "pictures or a video of them with the webcam from several angles: from the\n"
    "front, the sides, lower and higher, always with whole cards in view. Views\n"
    "that look straight down on the cards cannot tell the focal length and are\n"
    "left out. INPUT is an image file, a folder of images, a video file or a\n"
    "raw MJPEG stream (.mjpeg); what cannot be used is named with the reason\n"
    "and left out, and the calibration goes on with the rest.\n"
    "With --camera N the tool films for S seconds (default 15) while you move\n"
    "the camera around the desk, and shows its progress. Let the cards reach\n"
    "the picture's edges and corners: the lens bends the picture most there, and\n"
    "cards near the centre alone measure the focal length only. Which parts of\n"
    "the picture the cards covered is shown as a 3 x 3 grid.\n"
    "\n"
    "Output: a line for people, where the camera was written, then as the last\n"
    "line {\"focal_px\": F, \"focal_sd_px\": S, \"k1\": K1, \"k1_sd\": S1, \"k2\": K2,\n"
    "\"k2_sd\": S2, \"lens_measured\": B, \"cx_px\": X, \"cy_px\": Y, \"cx_sd_px\": SX,\n"
    "\"cy_sd_px\": SY, \"principal_point_fitted\": B, \"pictures\": P, \"cards\": C,\n"
    "\"rms_px\": R, \"camera_file\": PATH}. F is the focal length in pixels for a\n"
    "640-pixel-wide picture (what the game's --focal takes), K1 and K2 the lens's\n"
    "radial terms as fitted (OpenCV's model; with lens_measured false the lens was\n"
    "not measured and they are 0 with S1 and S2 0; a lens that bends nothing\n"
    "measurable keeps its small figures here and none in the camera file), X\n"
    "and Y the principal point in the pictures' pixels (top row first;\n"
    "measured when the views pin it down off the centre, else the picture's\n"
    "centre), each S its standard deviation, P and C the pictures and card\n"
    "views used (pictures showing the cards where another did count once), R\n"
    "the reprojection error of the points along the cards' sides (where their\n"
    "black borders were found; of the corners for a card whose sides could not\n"
    "be read whole).\n"
    "Pictures of several sizes: the size with the most cards decides, the\n"
    "others are named as left out.\n"
    "\n"
    "Options:\n"
    "  --markers FILE  marker file with the cards' sizes (default: marker.cfg or\n"
    "                  data/marker.cfg here, else ~/.config/quorvex/marker.cfg,\n"
    "                  else the installed one); --config FILE is the same\n"
    "  --output FILE   write the camera there instead of the config folder\n"
    "  --camera N      film from camera N instead of reading INPUTs\n"
    "  --seconds S     with --camera: how long to film, 1 to 600 (default 15)\n"
    "  --help          this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 calibrated, 1 no calibration (no picture could be read, no\n"
    "card was found, too few views, views too frontal, a focal length the views\n"
    "do not pin down to 2 %, one outside the game's 100 to 5000 px, or pictures\n"
    "that look stretched), 2 bad arguments.\n";

struct Arguments {
    std::string markers;  // empty: found as the game finds it (marker_list.h)
    std::string output;   // empty: the config folder's camera file
    int camera = -1;
    int seconds = kDefaultSeconds;
    bool secondsGiven = false;
    std::vector<std::string> inputs;
};

// Returns the exit status when the tool is done before calibrating: after
// --help, --version or bad arguments.
std::optional<int> parseArguments(int argc, char** argv, Arguments& args) {
    constexpr int kMaxSeconds = 600;
    constexpr int kMaxCameraIndex = 99;
    cli::CommandLine line(cli::Wording::TakesNot);
    cli::markerListOption(line, args.markers);
    line.text("--output", args.output);
    line.value("--camera", "a number from 0 to 99", [&args](const std::string& text) {
        return cli::readCount(text, 0, kMaxCameraIndex, args.camera);
    });
    line.value("--seconds", "a number from 1 to 600", [&args](const std::string& text) {
        args.secondsGiven = true;
        return cli::readCount(text, 1, kMaxSeconds, args.seconds);
    });
    line.inputs(args.inputs);
    // The tools' help ends with where an installed game keeps its files.
    static const std::string help = std::string(kHelp) + "\n" + tools::kInstalledFiles;
    return cli::settle(line, {"quorvex-calibrate", kUsage, help.c_str()}, argc, argv, [&args] {
        if (args.camera >= 0 && !args.inputs.empty()) {
            throw cli::UsageError("give either INPUTs or --camera, not both");
        }
        if (args.camera < 0 && args.inputs.empty()) {
            throw cli::UsageError("no INPUT given");
        }
        if (args.secondsGiven && args.camera < 0) {
            throw cli::UsageError("--seconds goes with --camera");
        }
    });
}

// The pictures given to the session, by name, for the words on those left out.
class NamedPictures {
  public:
    explicit NamedPictures(CalibrationSession& session) : session(session) {}

    // `picture` is top row first, as files and cameras deliver it.
    SessionProgress add(const cv::Mat& picture, const std::string& name) {
        // The still source stores the picture bottom row first, as the
        // session takes every frame.
        StillSource source(picture, StillSource::RowOrder::TopRowFirst);
        names.push_back(name);
        return session.add(source.currentFrame());
    }

    bool empty() const { return names.empty(); }

    // Names on standard error, with their size, the pictures of other sizes
    // than the one that decides (decidingSize): left out.
    void nameLeftOut() const {
        const SessionProgress& deciding = session.progress();
        for (const LeftOutFrame& out : session.leftOut()) {
            std::cerr << "quorvex-calibrate: left out " << names[out.index] << ": "
                      << out.size.width << " x " << out.size.height << " pixels, " << out.cards
                      << " cards; the focal length comes from the " << deciding.frames
                      << " pictures of " << deciding.pictureSize.width << " x "
                      << deciding.pictureSize.height << "\n";
        }
    }

  private:
    CalibrationSession& session;
    std::vector<std::string> names;
};

// Of a video, a few frames a second are taken. What cannot be read is named
// and left out.
void readInput(NamedPictures& cards, const std::string& input) {
    const tools::FrameInputOptions options{"quorvex-calibrate", kPicturesPerSecond};
    tools::readFrameInput(
        input, options, [&cards](const cv::Mat& image, const std::string& file, long frame) {
            cards.add(image, frame < 0 ? file : file + " frame " + std::to_string(frame));
        });
}

// Films for `seconds`, a few pictures per second, with a progress line on
// standard error. False when the camera cannot be opened or delivers nothing.
bool filmCamera(NamedPictures& cards, int index, int seconds) {
    cv::VideoCapture capture;
    if (!capture.open(index) || !capture.isOpened()) {
        std::cerr << "quorvex-calibrate: cannot open camera " << index << "\n";
        return false;
    }
    capture.set(cv::CAP_PROP_FRAME_WIDTH, kRequestedWidthPx);
    capture.set(cv::CAP_PROP_FRAME_HEIGHT, kRequestedHeightPx);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    const auto interval = std::chrono::duration<double>(1.0 / kPicturesPerSecond);
    auto next = start;
    int taken = 0, withCards = 0, found = 0;
    cv::Mat image;
    std::cerr << "Move the camera slowly around the desk, keeping the cards in view.\n";
    while (Clock::now() < end) {
        if (!capture.read(image) || image.empty()) {
            std::cerr << "\nquorvex-calibrate: camera " << index << " delivers no frame\n";
            return false;
        }
        if (Clock::now() < next) {
            continue;
        }
        next += std::chrono::duration_cast<Clock::duration>(interval);
        if (taken == 0) {
            std::cout << "camera " << index << " delivers " << image.cols << " x " << image.rows
                      << " pixels" << std::endl;
        }
        const SessionProgress progress = cards.add(image, "camera frame");
        ++taken;
        withCards += progress.cardsInFrame > 0 ? 1 : 0;
        found += progress.cardsInFrame;
        const long elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        std::cerr << "\rfilming: " << elapsed << " s of " << seconds << ", " << withCards
                  << " pictures with cards, " << found << " cards, picture covered "
                  << progress.coveredCells << "/9   " << std::flush;
    }
    std::cerr << "\n";
    return taken > 0;
}

// The local date and time, ISO 8601.
std::string timeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

int runTool(const Arguments& args) {
    std::vector<MarkerFileEntry> list;
    if (!tools::readGameMarkerList("quorvex-calibrate", args.markers, list)) {
        return 1;
    }
    CalibrationSession session(list);
    NamedPictures cards(session);
    if (args.camera >= 0) {
        if (!filmCamera(cards, args.camera, args.seconds)) {
            return 1;
        }
    } else {
        // One picture that cannot be read (a file without permission among
        // many) costs that picture, not the calibration.
        for (const std::string& input : args.inputs) {
            readInput(cards, input);
        }
        if (cards.empty()) {
            std::cerr << "quorvex-calibrate: no picture could be read\n";
            return 1;
        }
    }
    cards.nameLeftOut();
    const Calibration result = session.finish();
    std::cerr << describeCoverage(result.coverage) << "\n";
    if (result.sameViews > 0) {
        std::cerr << "quorvex-calibrate: " << result.sameViews
                  << " pictures showed the cards where another did and counted once\n";
    }
    if (result.outcome != Outcome::Calibrated) {
        std::cerr << "quorvex-calibrate: " << describe(result) << "\n";
        return 1;
    }
    std::string path = args.output;
    if (path.empty()) {
        path = defaultCameraFilePath();
        if (path.empty()) {
            std::cerr << "quorvex-calibrate: neither XDG_CONFIG_HOME nor HOME is set: give "
                         "--output FILE\n";
            return 1;
        }
        const std::string folder = path.substr(0, path.rfind('/'));
        const std::string parent = folder.substr(0, folder.rfind('/'));
        ::mkdir(parent.c_str(), 0755);
        ::mkdir(folder.c_str(), 0755);
    }
    std::string reason;
    if (!writeCameraFile(path, cameraFileOf(result, timeNow()), reason)) {
        std::cerr << "quorvex-calibrate: camera file " << path << ": " << reason << "\n";
        return 1;
    }
    std::cout << describe(result) << "\n";
    if (args.output.empty()) {
        std::cout << "camera written to " << path
                  << ": the game and quorvex-track use it from now on\n";
    } else {
        std::cout << "camera written to " << path << ": start the game with --calibration " << path
                  << "\n";
    }
    std::cout << toJson(result, path) << std::endl;
    return 0;
}

}  // namespace
}  // namespace quorvex::calibrate

int main(int argc, char** argv) {
    using namespace quorvex::calibrate;
    return quorvex::tools::toolMain("quorvex-calibrate", argc, argv, parseArguments, runTool);
}
