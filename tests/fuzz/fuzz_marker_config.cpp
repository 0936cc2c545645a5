// Arbitrary bytes as a marker file: the reader must either return cards that
// keep the file's rules or throw a message in the designed form, and every
// key the tracker registers must be a quarter turn of its configured code.
#include <cstdint>
#include <string>
#include <vector>

#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<quorvex::MarkerFileEntry> entries;
    try {
        entries = quorvex::parseMarkerConfig(text, "fuzz.cfg");
    } catch (const quorvex::MarkerConfigError& e) {
        const std::string message = e.what();
        if (message.rfind("readMarkerConfig: ", 0) != 0 || message.back() != ')' ||
            message.find("(fuzz.cfg ") == std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    if (entries.empty()) {
        __builtin_trap();
    }
    for (const quorvex::MarkerFileEntry& entry : entries) {
        if (entry.code < 1 || entry.code > quorvex::kMaxMarkerCode ||
            !(entry.size >= quorvex::kMinMarkerSizeMetres) ||
            !(entry.size <= quorvex::kMaxMarkerSizeMetres) || entry.line < 1) {
            __builtin_trap();
        }
    }
    quorvex::MarkerTracker tracker;
    tracker.setMarkerConfig(entries);
    for (const auto& [key, entry] : tracker.getMarkerConfig()) {
        if (entry.rotation < 0 || entry.rotation > 3 ||
            quorvex::MarkerTracker::rotateCode(entry.code, (4 - entry.rotation) % 4) != key) {
            __builtin_trap();
        }
    }
    // No two cards share a key: each card keeps all of its turns.
    size_t keysOfEntries = 0;
    for (const quorvex::MarkerFileEntry& entry : entries) {
        std::vector<int> turns;
        for (int r = 0; r < 4; ++r) {
            const int key = quorvex::MarkerTracker::rotateCode(entry.code, r);
            bool repeated = false;
            for (int k : turns) {
                repeated = repeated || k == key;
            }
            if (!repeated) {
                turns.push_back(key);
            }
        }
        keysOfEntries += turns.size();
    }
    if (keysOfEntries != tracker.getMarkerConfig().size()) {
        __builtin_trap();
    }
    return 0;
}
