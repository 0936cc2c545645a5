/*
 * Turns marker.cfg text into codes and sizes for printing, and gives codes their printed names.
 * Parsing stops with an exception at the first bad line, so a caller never receives a partial
 * list.
 */
#include "marker_list.h"

#include <cmath>
#include <sstream>

namespace quorvex::markers {

std::vector<MarkerEntry> parseMarkerList(std::istream& in) {
    std::vector<MarkerEntry> entries;
    std::stringstream fields;  // shared by every field of every line
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const size_t hash = line.find('#');
        fields << line.substr(0, hash);  // the whole line when it has no '#'
        int code = 0;
        fields >> std::hex >> code;
        // Resets only the end and failure flags, without which the next field could not be written
        // or read; unread text stays buffered.
        fields.clear();
        // A failed extraction stores 0, so this catches blank lines as well as a written 0.
        if (code == 0) {
            throw MarkerListError(where + "could not read marker code");
        }
        if (hash == std::string::npos) {
            throw MarkerListError(where + "no '#' between code and size");
        }
        const size_t semicolon = line.find(';', hash + 1);
        const size_t sizeEnd = semicolon == std::string::npos ? line.size() : semicolon;
        // For "9dd0 # 0.04 ; x", hash is 5 and sizeEnd 12, giving the 6 characters " 0.04 ".
        fields << line.substr(hash + 1, sizeEnd - hash - 1);
        float size = 0.0f;
        fields >> std::dec >> size;
        fields.clear();
        if (size == 0.0f) {
            throw MarkerListError(where + "could not read marker size");
        }
        if (code < 0 || code > 0xffff) {
            throw MarkerListError(where + "marker code does not fit in 16 cells (1 to ffff)");
        }
        // The negated comparison also rejects NaN.
        if (!(size > 0.0f) || !std::isfinite(size)) {
            throw MarkerListError(where + "marker size must be a positive length in metres");
        }
        entries.push_back({code, size});
    }
    return entries;
}

std::string markerName(int code) {
    switch (code) {
        case 0x0066:
            return "table";
        case 0x9dd0:
            return "bumper 1";
        case 0x6066:
            return "bumper 2";
        case 0x3bb8:
            return "bumper 3";
        case 0xb3ce:
            return "left button";
        case 0x8dff:
            return "right button";
        default:
            // The number is decimal: 0x00ff gives "marker 255".
            return "marker " + std::to_string(code);
    }
}

}  // namespace quorvex::markers
