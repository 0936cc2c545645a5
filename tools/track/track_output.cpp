#include "track_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvex {

namespace {

void appendNumber(std::string& out, double value, const char* format) {
    if (!std::isfinite(value)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string frameJson(const FrameName& name, double milliseconds, const MarkerTracker& tracker,
                      int pictureHeight) {
    std::string out = "{\"frame\": ";
    out += name.index >= 0 ? std::to_string(name.index) : jsonString(name.text);
    out += ", \"ms\": ";
    appendNumber(out, milliseconds, "%.3f");
    out += ", \"markers\": [";
    std::vector<int> codes = tracker.trackedCodes();
    std::sort(codes.begin(), codes.end());
    bool first = true;
    for (int code : codes) {
        MarkerPose pose;
        cv::Point2f corners[4];
        if (!tracker.getPose(code, pose) || !tracker.getCorners(code, corners)) {
            continue;
        }
        out += first ? "" : ", ";
        first = false;
        out += "{\"code\": " + std::to_string(code) + ", \"corners\": [";
        for (int i = 0; i < 4; ++i) {
            out += i == 0 ? "[" : ", [";
            appendNumber(out, corners[i].x, "%.3f");
            out += ", ";
            appendNumber(out, (pictureHeight - 1) - static_cast<double>(corners[i].y), "%.3f");
            out += "]";
        }
        out += "], \"t\": [";
        const double t[3] = {pose.tx, pose.ty, pose.tz};
        for (int i = 0; i < 3; ++i) {
            out += i == 0 ? "" : ", ";
            appendNumber(out, t[i], "%.6g");
        }
        out += "], \"q\": [";
        const double q[4] = {pose.qx, pose.qy, pose.qz, pose.qw};
        for (int i = 0; i < 4; ++i) {
            out += i == 0 ? "" : ", ";
            appendNumber(out, q[i], "%.6g");
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace quorvex
