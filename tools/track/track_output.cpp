/*
 * Turns the tracker's result for one frame into a single line of JSON, in two stages. First a
 * document is built from the frame's name, the time and the tracker's markers, with corner rows
 * flipped to count from the top. Then a recursive writer appends that document to a string,
 * choosing the digits of each float by the key it sits under. The library's own dump takes no
 * format per key, which is why objects, arrays and floats are written by hand here.
 */
#include "track_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quorvex {

namespace {

using Json = nlohmann::ordered_json;

// Digits of a number field: pixels and milliseconds to a thousandth, pose
// values to six significant digits.
const char* numberFormat(const std::string& key, const char* inherited) {
    if (key == "ms" || key == "corners") {
        return "%.3f";
    }
    if (key == "t" || key == "q") {
        return "%.6g";
    }
    return inherited;
}

// Appends to `out` without clearing it. `format` travels down the recursion: arrays hand it on
// unchanged, while object members may replace it through numberFormat. So 12.34567 nested two
// arrays deep under "corners" prints as 12.346, but under "t" as 12.3457.
void appendValue(std::string& out, const Json& value, const char* format) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& item : value.items()) {
                out += first ? "" : ", ";
                first = false;
                out += Json(item.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ": ";
                appendValue(out, item.value(), numberFormat(item.key(), format));
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                out += first ? "" : ", ";
                first = false;
                appendValue(out, item, format);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float: {
            const double number = value.get<double>();
            if (!std::isfinite(number)) {
                out += "null";  // JSON has no NaN or infinity
                break;
            }
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, format, number);
            out += buffer;
            break;
        }
        default:
            // Strings, whole numbers, booleans and null as the library writes
            // them; bytes that are not UTF-8 become U+FFFD.
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
            break;
    }
}

}  // namespace

Json frameDocument(const FrameName& name, double milliseconds, const MarkerTracker& tracker,
                   int pictureHeight) {
    // The ordered JSON type keeps insertion order, so the order of these assignments is the order
    // of the keys in the printed line.
    Json document;
    document["frame"] = name.index >= 0 ? Json(name.index) : Json(name.text);
    document["ms"] = milliseconds;
    // Set up front so that a frame without markers prints [] and not null.
    document["markers"] = Json::array();
    std::vector<TrackedMarker> markers = tracker.trackedMarkers();
    std::sort(markers.begin(), markers.end(),
              [](const TrackedMarker& a, const TrackedMarker& b) { return a.code < b.code; });
    for (const TrackedMarker& m : markers) {
        const int code = m.code;
        const MarkerPose& pose = m.pose;
        const cv::Point2f* corners = m.corners;
        Json marker;
        marker["code"] = code;
        marker["corners"] = Json::array();
        for (int k = 0; k < 4; ++k) {
            // Rows run from 0 to height - 1: in a picture 480 high, a tracker y of 0 becomes 479
            // and 479 becomes 0.
            const cv::Point2f& corner = corners[k];
            marker["corners"].push_back({static_cast<double>(corner.x),
                                         (pictureHeight - 1) - static_cast<double>(corner.y)});
        }
        marker["t"] = {static_cast<double>(pose.t.x), static_cast<double>(pose.t.y),
                       static_cast<double>(pose.t.z)};
        marker["q"] = {static_cast<double>(pose.q.x), static_cast<double>(pose.q.y),
                       static_cast<double>(pose.q.z), static_cast<double>(pose.q.w)};
        // The key is left out, not written as false, for other markers.
        if (m.followed) {
            marker["followed"] = true;  // found through a hand, by its printed face
        }
        document["markers"].push_back(marker);
    }
    return document;
}

std::string frameLine(const Json& document) {
    std::string out;
    appendValue(out, document, "%.6g");
    return out;
}

std::string frameJson(const FrameName& name, double milliseconds, const MarkerTracker& tracker,
                      int pictureHeight) {
    return frameLine(frameDocument(name, milliseconds, tracker, pictureHeight));
}

}  // namespace quorvex
