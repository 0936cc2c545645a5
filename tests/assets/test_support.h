// Helpers for the media tests: running the command-line tools, temporary
// folders, and reading the pictures and sounds the tools produce.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvex::test {

// A path inside the source tree, e.g. sourcePath("data/marker.cfg").
std::string sourcePath(const std::string& relative);

std::string shellQuote(const std::string& text);

struct CommandResult {
    int status = -1;     // exit status, or -1 if the command did not exit normally
    std::string output;  // standard output only
};
// Runs a shell command line and collects its standard output.
CommandResult runCommand(const std::string& commandLine);

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir; }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& contents) const;

  private:
    std::filesystem::path dir;
};

std::string readFile(const std::string& path);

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

}  // namespace quorvex::test
