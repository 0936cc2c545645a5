// The marker file: one configured marker per line, "HEXCODE # SIZE ; comment".
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tracking/marker_tracker.h"

namespace quorvex {

int MarkerTracker::rotateCode(int code, int n) {
    const int turns = n % 4;  // keeps the sign of n: negative n turns nothing
    for (int t = 0; t < turns; ++t) {
        int turned = 0;
        // Inner cell (r, c) is bit 15 - 4r - c; a quarter turn moves it to (c, 3 - r).
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if ((code >> (15 - 4 * r - c)) & 1) {
                    turned |= 1 << (15 - 4 * c - (3 - r));
                }
            }
        }
        code = turned;
    }
    return code;
}

void MarkerTracker::readMarkerConfig(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file.is_open()) {
        throw std::runtime_error("readMarkerConfig: Could not open file!");
    }
    // All fields go through one stream: text a field leaves unread stays in it
    // and comes before the next field's text.
    std::stringstream fields;
    std::string line;
    while (std::getline(file, line)) {
        const size_t hash = line.find('#');
        fields << line.substr(0, hash);
        int code = 0;
        fields >> std::hex >> code;
        fields.clear();
        if (code == 0) {
            throw std::runtime_error("readMarkerConfig: Could not read marker code!");
        }
        if (hash == std::string::npos) {
            // No separator, so no size field.
            throw std::runtime_error("readMarkerConfig: Could not read marker size!");
        }
        const size_t end = line.find(';', hash + 1);
        fields << line.substr(hash + 1,
                              end == std::string::npos ? std::string::npos : end - hash - 1);
        float size = 0.0f;
        fields >> std::dec >> size;
        fields.clear();
        if (size == 0.0f) {
            throw std::runtime_error("readMarkerConfig: Could not read marker size!");
        }
        for (int r = 0; r < 4; ++r) {
            MarkerConfigEntry entry;
            entry.code = code;
            entry.size = size;
            entry.rotation = (4 - r) % 4;
            markerConfig[rotateCode(code, r)] = entry;
        }
    }
}

}  // namespace quorvex
