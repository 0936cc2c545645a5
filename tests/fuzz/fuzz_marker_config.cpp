// Arbitrary bytes as a marker file: readMarkerConfig must either read it or
// throw one of its messages, and every key it registers must be a quarter
// turn of its configured code.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tracking/marker_tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file is rewritten for every input: in memory where the system has
    // a memory-backed folder, which runs many times faster than a disk.
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quorvex-fuzz-marker-" +
        std::to_string(static_cast<long>(getpid())) + ".cfg";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    quorvex::MarkerTracker tracker;
    try {
        tracker.readMarkerConfig(path);
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        if (message != "readMarkerConfig: Could not read marker code!" &&
            message != "readMarkerConfig: Could not read marker size!") {
            __builtin_trap();
        }
    }
    std::remove(path.c_str());
    for (const auto& [key, entry] : tracker.getMarkerConfig()) {
        if (entry.rotation < 0 || entry.rotation > 3 || entry.code == 0 || entry.size == 0.0f ||
            quorvex::MarkerTracker::rotateCode(entry.code, (4 - entry.rotation) % 4) != key) {
            __builtin_trap();
        }
    }
    return 0;
}
