/*
 * Turns media files into plain arrays that tests can measure. Pictures are parsed straight from
 * the PGM bytes, while sounds go through the sox program, which writes raw samples to a temporary
 * file that is read back and assembled into integers. Input that cannot be parsed or decoded ends
 * in std::runtime_error.
 */
#include "media_files.h"

#include <fstream>
#include <stdexcept>

namespace quorvex::testing {

GreyImage readPgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    GreyImage image;
    in >> magic >> image.width >> image.height >> maxValue;
    // A header that ends early or has text in place of a number fails the extraction, so !in
    // catches it too.
    if (!in || magic != "P5" || maxValue != 255 || image.width <= 0 || image.height <= 0) {
        throw std::runtime_error(path + " is not an 8-bit binary PGM");
    }
    in.get();  // the single white space after the header
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    if (!in) {
        throw std::runtime_error(path + " is truncated");
    }
    return image;
}

std::vector<int16_t> decodeStereo(const std::string& path) {
    const TempFolder dir;
    const std::string raw = dir.file("samples.raw");
    const CommandResult sox =
        runCommand("sox " + shellQuote(path) + " -t raw -r 44100 -e signed-integer -b 16 -c 2 -L " +
                   shellQuote(raw) + " 2>&1");
    if (sox.status != 0) {
        throw std::runtime_error("sox cannot decode " + path + ": " + sox.output);
    }
    const std::string bytes = readFile(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<uint8_t>(bytes[2 * i]);
        const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
        // Bytes FE FF give low 0xFE and high 0xFF, joined to 0xFFFE, which is -2.
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
    }
    return samples;
}

}  // namespace quorvex::testing
