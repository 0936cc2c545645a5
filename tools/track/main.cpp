// quorvex-track [--markers FILE] [--threshold auto|N] [--focal PX] [--each] INPUT...
//
// Runs the game's marker tracker over image files, folders of images (in name
// order) and video files, and prints one JSON line per frame with the markers
// found. Frames are tracked in order as the game tracks them (the table card
// is followed from one frame to the next), or each alone with --each. Exit status: 0 when every
// input was read, 1 when an input (or the marker file) could not be read, 2 for bad arguments.
#include <chrono>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/marker_list.h"
#include "cli/command_line.h"
#include "frame_inputs.h"
#include "pose/camera_file.h"
#include "pose/camera_model.h"
#include "sources/image_source.h"
#include "tool_main.h"
#include "track_output.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

// The threshold argument's value for the automatic binarisation.
constexpr int kAutomaticThreshold = -1;

const char kUsage[] =
    "Usage: quorvex-track [--markers FILE] [--threshold auto|N] [--focal PX | --calibration FILE]\n"
    "                     [--each] INPUT...\n";

const char kHelp[] =
    "Runs the Quorvex marker tracker over pictures and tells what it sees: the\n"
    "tool to use when a card is not recognised. Take a picture or a short video\n"
    "of the card with the webcam, run this on it, and compare the codes found\n"
    "with the ones in the marker file. By default the picture is binarised\n"
    "against the brightness around each pixel, as the game does; --threshold N\n"
    "tries one fixed level instead (what the q and w keys set in the game).\n"
    "\n"
    "INPUT is an image file, a folder of images (read in name order) or a video\n"
    "file. The frames of all inputs are tracked in order, as the game tracks a\n"
    "camera's frames: a table card that a hand covers is followed from the frame\n"
    "before. For every frame one line of JSON is printed:\n"
    "  {\"frame\": NAME_OR_INDEX, \"ms\": T, \"markers\": [{\"code\": C,\n"
    "   \"corners\": [[x,y],[x,y],[x,y],[x,y]], \"t\": [tx,ty,tz], \"q\": [qx,qy,qz,qw]}, ...]}\n"
    "NAME_OR_INDEX is the image file or the frame number in a video; T the\n"
    "detection time in milliseconds; C the configured code (decimal); the corners\n"
    "are the card's printed top-left, bottom-left, bottom-right and top-right\n"
    "corners in the picture's pixels (x the column, y the row from the top); t is\n"
    "the card centre in metres and q the rotation (x, y, z, w) in the camera frame.\n"
    "A card found by following rather than by its whole outline also has\n"
    "\"followed\": true.\n"
    "\n"
    "Options:\n"
    "  --markers FILE  marker file (default: marker.cfg or data/marker.cfg here,\n"
    "                  else ~/.config/quorvex/marker.cfg, else the installed one);\n"
    "                  --config FILE is the same\n"
    "  --threshold auto|N\n"
    "                  auto (the default): binarise against the local brightness;\n"
    "                  N: one fixed grey level from 0 to 255\n"
    "  --focal PX      the camera's focal length in pixels for a 640-pixel-wide\n"
    "                  picture, 100 to 5000 (default 400), as the game's --focal;\n"
    "                  pictures of another width scale it\n"
    "  --calibration FILE  the camera file quorvex-calibrate wrote (default: the\n"
    "                  config folder's camera.yml when there is one): corners are\n"
    "                  found in the picture as it is and undistorted for the pose;\n"
    "                  which camera is used is said on standard error\n"
    "  --each          track each picture alone, as if it were the first: for\n"
    "                  pictures that do not follow one another (nothing is followed)\n"
    "  --help          this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 all inputs read, 1 an input or the marker file could not be\n"
    "read (the other inputs are still processed), 2 bad arguments.\n";

struct Arguments {
    std::string markers;  // empty: found as the game finds it (marker_list.h)
    int threshold = kAutomaticThreshold;
    float focalPx = CameraModel::kDesignedFocalPx;
    bool focalGiven = false;
    std::string calibration;  // --calibration FILE
    bool each = false;        // every frame tracked as if it were the first
    std::vector<std::string> inputs;
};

// Returns the exit status when the tool is done before tracking: after
// --help, --version or bad arguments.
std::optional<int> parseArguments(int argc, char** argv, Arguments& args) {
    constexpr int kMaxGreyLevel = 255;
    cli::CommandLine line(cli::Wording::TakesNot);
    cli::markerListOption(line, args.markers);
    line.value("--threshold", "auto or a number from 0 to 255", [&args](const std::string& text) {
        args.threshold = kAutomaticThreshold;
        return text == "auto" || cli::readCount(text, 0, kMaxGreyLevel, args.threshold);
    });
    line.value("--focal", "a focal length from 100 to 5000 px", [&args](const std::string& text) {
        args.focalGiven = true;
        return cli::readDecimal(text, CameraModel::kMinFocalPx, CameraModel::kMaxFocalPx,
                                args.focalPx);
    });
    line.text("--calibration", args.calibration);
    line.flag("--each", args.each);
    line.inputs(args.inputs);
    // The tools' help ends with where an installed game keeps its files.
    static const std::string help = std::string(kHelp) + "\n" + tools::kInstalledFiles;
    return cli::settle(line, {"quorvex-track", kUsage, help.c_str()}, argc, argv, [&args] {
        if (args.inputs.empty()) {
            throw cli::UsageError("no INPUT given");
        }
        if (args.focalGiven && !args.calibration.empty()) {
            throw cli::UsageError("--focal and --calibration do not go together");
        }
    });
}

class Runner {
  public:
    Runner(MarkerTracker& tracker, bool each) : tracker(tracker), each(each) {}

    // Prints the frames of one input; false when it (or part of it) could not
    // be read. Every frame of a video is tracked, and a folder goes on past a
    // picture it cannot read.
    bool run(const std::string& input) {
        const tools::FrameInputOptions options{"quorvex-track", 0.0};
        return tools::readFrameInput(
            input, options, [this](const cv::Mat& image, const std::string& file, long frame) {
                track(image, frame < 0 ? FrameName{file, -1} : FrameName{std::string(), frame});
            });
    }

  private:
    // `image` is top row first, as files store pictures.
    void track(const cv::Mat& image, const FrameName& name) {
        StillSource source(image, StillSource::RowOrder::TopRowFirst);
        if (each) {
            tracker.forgetHistory();
        }
        const auto start = std::chrono::steady_clock::now();
        tracker.processFrame(source.currentFrame());
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        std::cout << frameJson(name, ms, tracker, image.rows) << std::endl;
    }

    MarkerTracker& tracker;
    bool each;
};

// The camera as the game chooses it (--focal, --calibration, the config
// folder's camera file); a camera file in use is said once on standard
// error (standard output is the frames' JSON). The file's lens is scaled to each picture's size.
// False for a --calibration file that cannot be used.
bool chooseTrackCamera(MarkerTracker& tracker, const Arguments& args) {
    const CameraChoice camera = chooseCamera(args.calibration, args.focalGiven, args.focalPx, 0, 0);
    if (!camera.warning.empty()) {
        std::cerr << "quorvex-track: " << camera.warning << "\n";
        if (!args.calibration.empty()) {
            return false;
        }
    }
    if (camera.lens.widthPx > 0) {
        std::cerr << camera.said << "\n";  // a camera file in use
    }
    tracker.setFocalLength(camera.focalAt640Px);
    tracker.setLens(camera.lens);
    return true;
}

int runTool(const Arguments& args) {
    MarkerTracker tracker;
    if (!tools::setUpGameTracker(tracker, "quorvex-track", args.markers)) {
        return 1;
    }
    for (const LookAlikeCards& pair : tracker.lookAlikeCards()) {
        std::cerr << "quorvex-track: " << lookAlikeWarning(pair) << "\n";
    }
    if (args.threshold >= 0) {
        tracker.setThreshold(args.threshold);
    }
    if (!chooseTrackCamera(tracker, args)) {
        return 1;
    }
    Runner runner(tracker, args.each);
    bool allRead = true;
    for (const std::string& input : args.inputs) {
        allRead = runner.run(input) && allRead;
    }
    return allRead ? 0 : 1;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
    return quorvex::tools::toolMain("quorvex-track", argc, argv, quorvex::parseArguments,
                                    quorvex::runTool);
}
