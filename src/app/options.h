// Start-up options. Without any, the program opens the first camera and asks
// whether to run in fullscreen.
#pragma once

#include <string>

#include <vector>
#include "pose/camera_model.h"

#include "sources/desk_light.h"

namespace quorvex {

enum class FullscreenChoice { Ask, Windowed, Fullscreen };
enum class SourceKind { Camera, Video, Virtual };

struct Options {
    FullscreenChoice fullscreen = FullscreenChoice::Ask;
    SourceKind source = SourceKind::Camera;
    int cameraIndex = -1;   // --camera N; -1 is the first camera found
    std::string videoPath;  // --video PATH
    bool unpaced = false;   // --unpaced: frames as fast as the loop takes them
    // --focal PX: the camera's focal length for a 640-pixel-wide picture.
    float focalPx = CameraModel::kDesignedFocalPx;
    bool focalGiven = false;
    // --calibration FILE: the camera file; empty: the config folder's when
    // there is one (see pose/camera_file.h).
    std::string calibrationPath;
    // --lens K1,K2 with --virtual: the virtual desk filmed through that lens.
    double lensK1 = 0.0, lensK2 = 0.0;
    int threshold = -1;  // --threshold N: fixed binarisation level 0..255; -1 automatic
    DeskLight light = DeskLight::Normal;  // --light KIND, with --virtual
    // --speed X: game time scaled by X (0.25 to 2); 1 is 0.3 s of game time
    // per real second.
    double speed = 1.0;
    // One physics step per pass instead of steps by the clock; --unpaced sets
    // it, so that a run on a video or the virtual desk is repeatable.
    bool stepPerPass = false;
    // --fps N: pace --video and --virtual at N frames a second; 0 keeps the
    // source's own rate (the video's, 30 for pictures and the virtual desk).
    int framesPerSecond = 0;
    bool help = false;
    // Where the game's files are (see game_files.h): empty means searched.
    std::string dataDir;      // --data DIR: the folder holding images/ and sound/
    std::string markersPath;  // --markers FILE: the marker list
    bool version = false;     // --version
};

// Parses argv[1..]. Returns false and fills `error` on an unknown option, a
// missing or malformed value, or a combination that makes no sense.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text printed by --help and after a bad option.
const char* usageText();

}  // namespace quorvex
