/*
 * Gives tests a way to run shell tools and to load what they produce. Decoding a sound uses most
 * of it: a temporary folder receives the raw file, both paths are quoted into a sox command line,
 * its exit status is checked, and the bytes read back become samples. Loading failures throw,
 * whereas a failed command is only reported in its result, so callers must check the status.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorvex::test {

std::string sourcePath(const std::string& relative) {
    return std::string(QUORVEX_SOURCE_DIR) + "/" + relative;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Single quotes allow no escape inside them, so this closes the quotes, adds an
            // escaped one and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        // Status is still -1 here, so a check against 0 sees a failure.
        return result;
    }
    char buffer[4096];
    size_t count = 0;
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TempDir::TempDir() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("quorvex-assets-" + std::to_string(seed()));
        // False means the name already exists, so another number is tried. Only a folder created
        // here is adopted, because the destructor deletes it with all its contents.
        if (std::filesystem::create_directory(candidate)) {
            dir = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without a filesystem exception, which must not
    // leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void TempDir::write(const std::string& name, const std::string& contents) const {
    std::ofstream out(file(name), std::ios::binary);
    out << contents;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

GreyImage readPgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    GreyImage image;
    in >> magic >> image.width >> image.height >> maxValue;
    if (!in || magic != "P5" || maxValue != 255 || image.width <= 0 || image.height <= 0) {
        throw std::runtime_error(path + " is not an 8-bit binary PGM");
    }
    in.get();  // the single white space after the header
    // The cast comes first so that the product is computed in size_t, not int.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    // A short read sets the fail state: a 4 x 3 picture needs 12 bytes, and 11 throw.
    if (!in) {
        throw std::runtime_error(path + " is truncated");
    }
    return image;
}

std::vector<int16_t> decodeStereo(const std::string& path) {
    // Lives until the function returns or throws, so the raw file outlasts the read below.
    const TempDir dir;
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
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
    }
    return samples;
}

}  // namespace quorvex::test
