// The JSON line quorvex-track prints for one frame.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tracking/marker_tracker.h"

namespace quorvex {

// How a frame is named in the output: by file name, or by its index in a video.
struct FrameName {
    std::string text;
    long index = -1;  // >= 0: a video frame, printed as a number
};

// {"frame": NAME_OR_INDEX, "ms": T, "markers": [{"code": C, "corners": [[x,y] x 4],
// "t": [tx,ty,tz], "q": [qx,qy,qz,qw]}, ...]} for the markers the tracker holds,
// by increasing code. Corners are model corners 0..3 in the picture's own
// pixels as its file stores them: x the column, y the row counted from the top
// (the tracker works on frames stored bottom row first, so y = height - 1 - row).
nlohmann::ordered_json frameDocument(const FrameName& name, double milliseconds,
                                     const MarkerTracker& tracker, int pictureHeight);

// The document on one line, as the tool has always printed it: ": " and ", "
// between items, times and corners with three decimals, poses with six
// significant digits, null for a number that is not finite. File names that
// are not valid UTF-8 get U+FFFD in place of each bad byte.
std::string frameLine(const nlohmann::ordered_json& document);

// frameLine of frameDocument.
std::string frameJson(const FrameName& name, double milliseconds, const MarkerTracker& tracker,
                      int pictureHeight);

}  // namespace quorvex
