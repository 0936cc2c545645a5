// Reading the pictures and sounds the media tools produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_run.h"

namespace quorvex::testing {

// An 8-bit grey picture, row 0 at the top.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Reads a binary PGM (P5, maxval 255). Throws std::runtime_error.
GreyImage readPgm(const std::string& path);

// Interleaved 16-bit stereo samples of any file sox reads, at 44100 Hz.
std::vector<int16_t> decodeStereo(const std::string& path);

}  // namespace quorvex::testing
