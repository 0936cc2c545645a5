// The frame of quorvex-track's and quorvex-calibrate's main(): the command
// line first, then the tool's work with OpenCV on one thread (times stay
// comparable with the game's single thread). An exception that escapes the
// work is told as "NAME: what" and ends the tool with status 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "marker_list.h"
#include "tracking/marker_codes.h"

namespace quorvex {
class MarkerTracker;
}

namespace quorvex::tools {

// The last paragraph of quorvex-track's and quorvex-calibrate's --help.
constexpr const char* kInstalledFiles =
    "Installed (the quorvex package or cmake --install), the tools are in\n"
    "PREFIX/bin/ and the game in PREFIX/games/ (/usr/bin/ and /usr/games/ from\n"
    "the package), and the game's default marker file\n"
    "is PREFIX/share/quorvex/marker.cfg; the game copies it to\n"
    "~/.config/quorvex/marker.cfg on its first start. Without --markers and without\n"
    "a marker.cfg in the working folder, the tools read that copy (or the default).\n";

// Runs `work` on one OpenCV thread; status 1 after an escaped exception.
int runGuarded(const char* name, const std::function<int()>& work);

// `parse` answers --help, --version and a bad line itself and then gives
// the exit status; otherwise `run` does the tool's work with the arguments.
template <class Arguments>
int toolMain(const char* name, int argc, char** argv,
             std::optional<int> (*parse)(int, char**, Arguments&), int (*run)(const Arguments&)) {
    Arguments args;
    if (const std::optional<int> status = parse(argc, argv, args)) {
        return *status;
    }
    return runGuarded(name, [&args, run] { return run(args); });
}

// Sets `tracker` up for the game's cards as the game does: it follows the
// table card and reads the marker list `tool` finds for `given` (--markers;
// see findMarkerList). False, after "TOOL: marker file PATH: " and the
// reader's message (the line and the reason) on standard error, when the
// list cannot be read.
bool setUpGameTracker(MarkerTracker& tracker, const char* tool, const std::string& given);
// The marker list setUpGameTracker reads, with the same messages, for a
// tracker set up elsewhere (the calibration's session).
bool readGameMarkerList(const char* tool, const std::string& given,
                        std::vector<MarkerFileEntry>& entries);

}  // namespace quorvex::tools
