// quorvex-track [--config FILE] [--threshold auto|N] [--focal PX] [--each] INPUT...
//
// Runs the game's marker tracker over image files, folders of images (in name
// order) and video files, and prints one JSON line per frame with the markers
// found. Frames are tracked in order as the game tracks them (the table card
// is followed from one frame to the next), or each alone with --each. Exit status: 0 when every
// input was read, 1 when an input (or the marker file) could not be read, 2 for bad arguments.
#include <opencv2/core/utility.hpp>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_info.h"
#include "frame_inputs.h"
#include "pose/camera_model.h"
#include "sources/image_source.h"
#include "track_output.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace {

// The threshold argument's value for the automatic binarisation.
constexpr int kAutomaticThreshold = -1;

const char kUsage[] =
    "Usage: quorvex-track [--config FILE] [--threshold auto|N] [--focal PX] [--each] INPUT...\n";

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
    "  --config FILE   marker file (default data/marker.cfg)\n"
    "  --threshold auto|N\n"
    "                  auto (the default): binarise against the local brightness;\n"
    "                  N: one fixed grey level from 0 to 255\n"
    "  --focal PX      the camera's focal length in pixels for a 640-pixel-wide\n"
    "                  picture, 100 to 5000 (default 400), as the game's --focal;\n"
    "                  pictures of another width scale it\n"
    "  --each          track each picture alone, as if it were the first: for\n"
    "                  pictures that do not follow one another (nothing is followed)\n"
    "  --help          this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 all inputs read, 1 an input or the marker file could not be\n"
    "read (the other inputs are still processed), 2 bad arguments.\n"
    "\n"
    "Installed (the quorvex package or cmake --install), the programs are in\n"
    "PREFIX/bin/ (/usr/bin/ from the package) and the game's default marker file\n"
    "is PREFIX/share/quorvex/marker.cfg; the game copies it to\n"
    "~/.config/quorvex/marker.cfg on its first start: give that one with --config.\n";

struct Arguments {
    std::string config = "data/marker.cfg";
    int threshold = kAutomaticThreshold;
    float focalPx = CameraModel::kDesignedFocalPx;
    bool each = false;  // every frame tracked as if it were the first
    std::vector<std::string> inputs;
};

int usageError(const std::string& problem) {
    std::cerr << "quorvex-track: " << problem << "\n"
              << kUsage << "Try 'quorvex-track --help' for more.\n";
    return 2;
}

bool parseThreshold(const std::string& text, int& value) {
    if (text == "auto") {
        value = kAutomaticThreshold;
        return true;
    }
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return value <= 255;
}

bool parseFocal(const std::string& text, float& value) {
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(parsed >= 100.0) || !(parsed <= 5000.0)) {
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

// Returns -1 when the arguments are good, otherwise the exit status.
int parseArguments(int argc, char** argv, Arguments& args) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            args.inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << "\n" << kHelp;
            return 0;
        } else if (arg == "--each") {
            args.each = true;
        } else if (arg == "--version") {
            std::cout << "quorvex-track " << kVersion << "\n";
            return 0;
        } else if (arg == "--config" || arg == "--threshold" || arg == "--focal") {
            if (i + 1 >= argc) {
                return usageError(arg + " needs a value");
            }
            const std::string value = argv[++i];
            if (arg == "--config") {
                args.config = value;
            } else if (arg == "--focal") {
                if (!parseFocal(value, args.focalPx)) {
                    return usageError("--focal takes a focal length from 100 to 5000 px, not '" +
                                      value + "'");
                }
            } else if (!parseThreshold(value, args.threshold)) {
                return usageError("--threshold takes auto or a number from 0 to 255, not '" +
                                  value + "'");
            }
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (args.inputs.empty()) {
        return usageError("no INPUT given");
    }
    return -1;
}

class Runner {
  public:
    Runner(MarkerTracker& tracker, bool each) : tracker(tracker), each(each) {}

    // Prints the frames of one input; false when it (or part of it) could not
    // be read. Every frame of a video is tracked, and a folder goes on past a
    // picture it cannot read.
    bool run(const std::string& input) {
        const tools::FrameInputOptions options{"quorvex-track", false, 0.0};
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

int runTool(int argc, char** argv) {
    Arguments args;
    const int status = parseArguments(argc, argv, args);
    if (status >= 0) {
        return status;
    }
    MarkerTracker tracker;
    try {
        tracker.readMarkerConfig(args.config);
    } catch (const std::exception& e) {
        // The reader names the file, the line and the reason.
        std::cerr << "quorvex-track: " << e.what() << "\n";
        return 1;
    }
    if (args.threshold >= 0) {
        tracker.setThreshold(args.threshold);
    }
    tracker.setFocalLength(args.focalPx);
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
    cv::setNumThreads(1);  // times comparable with the game's single thread
    try {
        return quorvex::runTool(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvex-track: " << e.what() << "\n";
        return 1;
    }
}
