/*
 * Turns the program's arguments into an Options record or an error text, and holds the usage text.
 * Handlers registered for the options write straight into the record, and local flags note the
 * options whose use cannot be told from the stored value. The rules between options are checked
 * after the whole line is read, so "--light dim --virtual" and "--virtual --light dim" are treated
 * alike. A refused combination travels as a cli::UsageError, which parseOptions turns into false
 * and the message.
 */
#include "app/options.h"

#include "app/game_time.h"
#include "cli/command_line.h"
#include "pose/lens_model.h"

#include <climits>

namespace quorvex {

namespace {

// The options that only make sense together with others.
void checkCombinations(const Options& options, bool lightGiven, bool speedGiven, bool lensGiven) {
    // Camera is also the default source, so this is true when no source option was given:
    // --unpaced or --fps alone is refused too.
    const bool camera = options.source == SourceKind::Camera;
    if (lightGiven && options.source != SourceKind::Virtual) {
        throw cli::UsageError("--light needs --virtual");
    }
    if (lensGiven && options.source != SourceKind::Virtual) {
        throw cli::UsageError("--lens needs --virtual");
    }
    // The virtual desk films only through a lens a camera file could hold:
    // one that folds the picture or squeezes it to a blob is refused as the
    // camera file's reader refuses it.
    if (lensGiven) {
        // cameraRefusal answers with a reason, or with an empty string for a lens it accepts. The
        // lens is built with the focal length as parsed, another reason why this waits until every
        // option is read.
        const std::string refusal = cameraRefusal(
            LensModel::radial(CameraModel::kDesignedWidthPx, CameraModel::kDesignedHeightPx,
                              options.focalPx, options.lensK1, options.lensK2));
        if (!refusal.empty()) {
            // std::to_string writes six decimals, so a K1 of 0.5 appears in the message as
            // 0.500000.
            throw cli::UsageError("--lens " + std::to_string(options.lensK1) + "," +
                                  std::to_string(options.lensK2) + ": " + refusal +
                                  "; no webcam's lens does");
        }
    }
    // focalPx holds a default even without --focal, so only focalGiven tells that the option was
    // used: --focal 400 beside a camera file is refused although 400 is the default.
    if (options.focalGiven && !options.calibrationPath.empty()) {
        throw cli::UsageError("--focal and --calibration do not go together");
    }
    if (options.unpaced && camera) {
        throw cli::UsageError("--unpaced needs --video or --virtual");
    }
    // 0 stands for "not given"; --fps takes values from 1 up, so a positive rate means that the
    // option was used.
    if (options.framesPerSecond > 0 && camera) {
        throw cli::UsageError("--fps needs --video or --virtual");
    }
    if (options.framesPerSecond > 0 && options.unpaced) {
        throw cli::UsageError("--fps and --unpaced do not go together");
    }
    // Unpaced, the game takes one physics step a pass however fast the
    // passes come: there is no real time for a speed to scale.
    if (speedGiven && options.unpaced) {
        throw cli::UsageError("--speed and --unpaced do not go together");
    }
}

}  // namespace

// Returns a string literal, which the caller must not free. The ranges in it are plain text: when
// a limit changes in parseOptions, GameTime or CameraModel, change it here and in the option's
// short description as well.
const char* usageText() {
    return "usage: quorvex [--windowed | --fullscreen] [--camera N | --video PATH | --virtual]\n"
           "               [--unpaced] [--focal PX | --calibration FILE] [--threshold N]\n"
           "               [--light KIND] [--lens K1,K2] [--help]\n"
           "               [--speed X] [--fps N]\n"
           "               [--data DIR] [--markers FILE] [--version]\n"
           "\n"
           "  --windowed      open a 640 x 480 window without asking\n"
           "  --fullscreen    run fullscreen without asking\n"
           "  --camera N      use camera N instead of the first one\n"
           "  --video PATH    frames from a video file, an image or a folder of images (looped)\n"
           "  --virtual       frames from the built-in virtual desk (no webcam needed;\n"
           "                  hold Left/Right arrow to cover a button card)\n"
           "  --unpaced       with --video or --virtual: do not wait for the next frame time;\n"
           "                  one physics step a pass (not with --speed or --fps)\n"
           "  --focal PX      the camera's focal length in pixels for a 640-pixel-wide\n"
           "                  picture, 100 to 5000 (default 400; quorvex-calibrate measures it)\n"
           "  --calibration FILE  the camera file quorvex-calibrate wrote (OpenCV's format);\n"
           "                  default: ~/.config/quorvex/camera.yml when there is one\n"
           "  --lens K1,K2    with --virtual: film the desk through a lens of OpenCV's radial\n"
           "                  terms K1 and K2 (each -1 to 1; a webcam's: -0.25,0.08)\n"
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
           "  --markers FILE  the marker list (marker.cfg) to read (--config FILE is the\n"
           "                  same)\n"
           "  --version       print the version\n"
           "\n"
           "marker.cfg is read from the working folder, else from\n"
           "$XDG_CONFIG_HOME/quorvex/ (~/.config/quorvex/), where the installed default\n"
           "is copied on the first start. Pictures and sounds come from ../data/, else\n"
           "from the installed share/quorvex/ beside the program's folder\n"
           "(/usr/share/quorvex/ for /usr/games/quorvex), which also holds the printable\n"
           "cards: markers.pdf (A4) and markers-letter.pdf (Letter).\n"
           "\n"
           "exit status: 0 after Escape, closing the window, SIGINT or SIGTERM in play;\n"
           "  1 a start-up or run-time failure (shown in a message box); 2 bad options;\n"
           "  255 the camera, video, marker.cfg or the media could not be set up (a box);\n"
           "  128 + N signal N (SIGINT 130, SIGTERM 143) while a message box is up\n";
}

// Writes into options as it goes and resets nothing first, so pass a default-constructed Options
// and do not use its contents after a false result, when it may be half filled. error is written
// only on failure. Exceptions other than cli::UsageError pass through to the caller.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Help is tested before any parsing: the other options are then neither stored nor checked,
    // and a mistake beside the request is not reported.
    if (cli::asksForHelp(args)) {
        options.help = true;
        return true;
    }
    bool sourceGiven = false;
    bool screenGiven = false;
    bool lightGiven = false;
    bool speedGiven = false;
    bool lensGiven = false;
    // The flag is needed because Camera is the default kind: comparing options.source would miss
    // --camera 0 followed by --video. It counts calls, not kinds, so a second call is refused even
    // for the same kind.
    auto takeSource = [&](SourceKind kind, const std::string& name) {
        if (sourceGiven) {
            throw cli::UsageError("only one of --camera, --video and --virtual may be given (" +
                                  name + ")");
        }
        sourceGiven = true;
        options.source = kind;
    };
    auto takeScreen = [&](FullscreenChoice choice, const std::string& name) {
        if (screenGiven) {
            throw cli::UsageError("only one of --windowed and --fullscreen may be given (" + name +
                                  ")");
        }
        screenGiven = true;
        options.fullscreen = choice;
    };
    constexpr int kMaxFramesPerSecond = 240;
    constexpr int kMaxGreyLevel = 255;

    // The handlers below hold references to options and to the locals above, so parse must run
    // inside this function, while those still exist.
    cli::CommandLine line(cli::Wording::Needs);
    line.flag("--version", options.version);
    line.value("--data", "a folder", cli::someText(options.dataDir));
    cli::markerListOption(line, options.markersPath);
    line.flag("--windowed", [&] { takeScreen(FullscreenChoice::Windowed, "--windowed"); });
    line.flag("--fullscreen", [&] { takeScreen(FullscreenChoice::Fullscreen, "--fullscreen"); });
    // The source is claimed before the number is read, so a clash with another source is reported
    // ahead of a bad number. The lower limit 0 keeps -1 free to mean the first camera found.
    line.value("--camera", "a camera number (0, 1, ...)", [&](const std::string& text) {
        takeSource(SourceKind::Camera, "--camera");
        return cli::readCount(text, 0, INT_MAX, options.cameraIndex);
    });
    line.value("--video", "a path", [&](const std::string& text) {
        takeSource(SourceKind::Video, "--video");
        return cli::someText(options.videoPath)(text);
    });
    line.flag("--virtual", [&] { takeSource(SourceKind::Virtual, "--virtual"); });
    line.value("--focal", "a focal length in pixels from 100 to 5000",
               [&](const std::string& text) {
                   options.focalGiven = true;
                   return cli::readDecimal(text, CameraModel::kMinFocalPx, CameraModel::kMaxFocalPx,
                                           options.focalPx);
               });
    line.value("--calibration", "a camera file", cli::someText(options.calibrationPath));
    line.value("--lens", "two numbers K1,K2 from -1 to 1", [&](const std::string& text) {
        lensGiven = true;
        // The comma test must come first: npos + 1 wraps to 0, so without it a lone "0.1" would be
        // read whole as both K1 and K2. The split is at the first comma: "-0.25,0.08" gives
        // "-0.25" and "0.08", while "0.1,0.2,0.3" leaves "0.2,0.3" to be read as K2.
        const size_t comma = text.find(',');
        return comma != std::string::npos &&
               cli::readDecimal(text.substr(0, comma), -1.0, 1.0, options.lensK1) &&
               cli::readDecimal(text.substr(comma + 1), -1.0, 1.0, options.lensK2);
    });
    line.flag("--unpaced", [&] {
        options.unpaced = true;
        options.stepPerPass = true;
    });
    line.value("--speed", "a game speed from 0.25 to 2", [&](const std::string& text) {
        // Noted apart from the value because 1 is both the default and a valid speed: --speed 1
        // with --unpaced is still refused.
        speedGiven = true;
        return cli::readDecimal(text, GameTime::kMinSpeed, GameTime::kMaxSpeed, options.speed);
    });
    line.value("--fps", "a frame rate from 1 to 240", [&](const std::string& text) {
        return cli::readCount(text, 1, kMaxFramesPerSecond, options.framesPerSecond);
    });
    line.value("--threshold", "a grey level from 0 to 255", [&](const std::string& text) {
        // 0 is a real grey level here, which is why the automatic threshold is marked by -1,
        // outside this range.
        return cli::readCount(text, 0, kMaxGreyLevel, options.threshold);
    });
    line.value("--light", "one of normal, dim, lamp, bright, shadow", [&](const std::string& text) {
        // Normal is the default light, so only this flag lets --light normal without --virtual be
        // refused.
        lightGiven = true;
        return parseDeskLight(text, options.light);
    });
    try {
        line.parse(args);
        checkCombinations(options, lightGiven, speedGiven, lensGiven);
    } catch (const cli::UsageError& refused) {
        error = refused.what();
        return false;
    }
    return true;
}

}  // namespace quorvex
