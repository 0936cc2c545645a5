#include "app/options.h"

#include "app/game_time.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quorvex {

const char* usageText() {
    return "usage: quorvex [--windowed | --fullscreen] [--camera N | --video PATH | --virtual]\n"
           "               [--unpaced] [--focal PX] [--threshold N] [--light KIND] [--help]\n"
           "               [--speed X] [--fps N]\n"
           "               [--data DIR] [--markers FILE] [--version]\n"
           "\n"
           "  --windowed      open a 640 x 480 window without asking\n"
           "  --fullscreen    run fullscreen without asking\n"
           "  --camera N      use camera N instead of the first one\n"
           "  --video PATH    frames from a video file, an image or a folder of images (looped)\n"
           "  --virtual       frames from the built-in virtual desk (no webcam needed;\n"
           "                  hold Left/Right arrow to cover a button card)\n"
           "  --unpaced       with --video or --virtual: do not wait for the next frame time\n"
           "  --focal PX      the camera's focal length in pixels for a 640-pixel-wide\n"
           "                  picture, 100 to 5000 (default 400; quorvex-calibrate measures it)\n"
           "  --threshold N   start with the fixed binarisation level N (0 to 255) instead\n"
           "                  of the automatic one (keys: q/w step it, a back to automatic)\n"
           "  --light KIND    with --virtual: the room's light, normal, dim, lamp, bright\n"
           "                  or shadow (key l cycles them)\n"
           "  --speed X       game speed, 0.25 to 2 (default 1: 0.3 s of game time per\n"
           "                  real second, whatever the frame rate)\n"
           "  --fps N         with --video or --virtual: N frames a second, 1 to 240\n"
           "                  (default: the video's own rate, 30 for pictures and the desk)\n"
           "  --help          show this text\n"
           "  --data DIR      the folder with the game's images/ and sound/\n"
           "  --markers FILE  the marker list (marker.cfg) to read\n"
           "  --version       print the version\n"
           "\n"
           "marker.cfg is read from the working folder, else from\n"
           "$XDG_CONFIG_HOME/quorvex/ (~/.config/quorvex/), where the installed default\n"
           "is copied on the first start. Pictures and sounds come from ../data/, else\n"
           "from the installed share/quorvex/ beside the program's bin/ folder.\n"
           "\n"
           "exit status: 0 after Escape, closing the window, SIGINT or SIGTERM in play;\n"
           "  1 a start-up or run-time failure (shown in a message box); 2 bad options;\n"
           "  255 the camera, video, marker.cfg or the media could not be set up (a box);\n"
           "  128 + N signal N (SIGINT 130, SIGTERM 143) while a message box is up\n";
}

namespace {

bool parseIndex(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 0 || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// A focal length from 100 to 5000 px, decimals allowed.
bool parseFocal(const std::string& text, float& value) {
    constexpr double kMinFocalPx = 100.0;
    constexpr double kMaxFocalPx = 5000.0;
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The negated comparisons also turn away NaN.
    if (errno != 0 || *end != '\0' || !(parsed >= kMinFocalPx) || !(parsed <= kMaxFocalPx)) {
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

// A game speed factor from 0.25 to 2, decimals allowed.
bool parseSpeed(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The negated comparisons also turn away NaN.
    if (errno != 0 || *end != '\0' || !(parsed >= GameTime::kMinSpeed) ||
        !(parsed <= GameTime::kMaxSpeed)) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Help anywhere on the line wins over everything else on it, also over
    // options that would be refused: whoever asks for it is told how.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
    }
    bool sourceGiven = false;
    bool screenGiven = false;
    bool lightGiven = false;
    auto takeSource = [&](SourceKind kind, const std::string& name) {
        if (sourceGiven) {
            error = "only one of --camera, --video and --virtual may be given (" + name + ")";
            return false;
        }
        sourceGiven = true;
        options.source = kind;
        return true;
    };
    auto takeScreen = [&](FullscreenChoice choice, const std::string& name) {
        if (screenGiven) {
            error = "only one of --windowed and --fullscreen may be given (" + name + ")";
            return false;
        }
        screenGiven = true;
        options.fullscreen = choice;
        return true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--data" || arg == "--markers") {
            if (!hasValue || args[i + 1].empty()) {
                error = arg + (arg == "--data" ? " needs a folder" : " needs a file");
                return false;
            }
            (arg == "--data" ? options.dataDir : options.markersPath) = args[++i];
        } else if (arg == "--windowed") {
            if (!takeScreen(FullscreenChoice::Windowed, arg))
                return false;
        } else if (arg == "--fullscreen") {
            if (!takeScreen(FullscreenChoice::Fullscreen, arg))
                return false;
        } else if (arg == "--camera") {
            if (!takeSource(SourceKind::Camera, arg))
                return false;
            if (!hasValue || !parseIndex(args[i + 1], options.cameraIndex)) {
                error = "--camera needs a camera number (0, 1, ...)";
                return false;
            }
            ++i;
        } else if (arg == "--video") {
            if (!takeSource(SourceKind::Video, arg))
                return false;
            if (!hasValue || args[i + 1].empty()) {
                error = "--video needs a path";
                return false;
            }
            options.videoPath = args[++i];
        } else if (arg == "--virtual") {
            if (!takeSource(SourceKind::Virtual, arg))
                return false;
        } else if (arg == "--focal") {
            if (!hasValue || !parseFocal(args[i + 1], options.focalPx)) {
                error = "--focal needs a focal length in pixels from 100 to 5000";
                return false;
            }
            ++i;
        } else if (arg == "--unpaced") {
            options.unpaced = true;
            options.stepPerPass = true;
        } else if (arg == "--speed") {
            if (!hasValue || !parseSpeed(args[i + 1], options.speed)) {
                error = "--speed needs a game speed from 0.25 to 2";
                return false;
            }
            ++i;
        } else if (arg == "--fps") {
            constexpr int kMaxFramesPerSecond = 240;
            if (!hasValue || !parseIndex(args[i + 1], options.framesPerSecond) ||
                options.framesPerSecond < 1 || options.framesPerSecond > kMaxFramesPerSecond) {
                error = "--fps needs a frame rate from 1 to 240";
                return false;
            }
            ++i;
        } else if (arg == "--threshold") {
            if (!hasValue || !parseIndex(args[i + 1], options.threshold) ||
                options.threshold > 255) {
                error = "--threshold needs a grey level from 0 to 255";
                return false;
            }
            ++i;
        } else if (arg == "--light") {
            if (!hasValue || !parseDeskLight(args[i + 1], options.light)) {
                error = "--light needs one of normal, dim, lamp, bright, shadow";
                return false;
            }
            lightGiven = true;
            ++i;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (lightGiven && options.source != SourceKind::Virtual) {
        error = "--light needs --virtual";
        return false;
    }
    if (options.unpaced && options.source == SourceKind::Camera) {
        error = "--unpaced needs --video or --virtual";
        return false;
    }
    if (options.framesPerSecond > 0 && options.source == SourceKind::Camera) {
        error = "--fps needs --video or --virtual";
        return false;
    }
    if (options.framesPerSecond > 0 && options.unpaced) {
        error = "--fps and --unpaced do not go together";
        return false;
    }
    return true;
}

}  // namespace quorvex
