// Writes small 24-bit BMP pictures for the loading tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quorvex::physics_test {

// A width x height picture of one colour (bottom-up rows, padded to 4 bytes).
inline void writeBmp(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
    // Integer division rounds the row up to a multiple of 4: width 3 gives 9 bytes, and (9 + 3) /
    // 4 * 4 = 12.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out{'B', 'M'};
    // Appends the low `bytes` bytes of v, lowest first, as BMP wants whatever the host's byte
    // order.
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    // Pixels start at byte 54, after the 14-byte file header and 40-byte info header.
    put(54 + dataSize, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    // A positive height marks the rows as bottom-up.
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(dataSize, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // BMP stores blue first.
            out.insert(out.end(), {b, g, r});
        }
        // Adds 3 zeros at width 3, none at width 4.
        out.resize(out.size() + static_cast<std::size_t>(rowBytes - width * 3), 0);
    }
    // The temporary stream closes as this statement ends, so the bytes are flushed before
    // returning.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace quorvex::physics_test
