// Temporary folders and files for tests: a fresh folder per test, removed
// with everything in it afterwards, and small file helpers.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>

namespace quorvex::testing {

class TempFolder {
  public:
    // Throws std::runtime_error when no folder can be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return root; }
    // Full path of `name` inside the folder.
    std::string file(const std::string& name) const;
    // Writes `picture` (top row first, as files store it) as `name`.
    std::string writeImage(const std::string& name, const cv::Mat& picture) const;
    std::string writeText(const std::string& name, const std::string& text) const;

  private:
    std::string root;
};

// Writes `text` as `name` in one folder kept for the whole test program (and
// removed when it ends) and returns its path.
std::string writeTempFile(const std::string& name, const std::string& text);

// The whole contents of a file; throws std::runtime_error when it cannot be read.
std::string readFile(const std::string& path);

// A path inside the source tree, e.g. sourcePath("data/marker.cfg").
std::string sourcePath(const std::string& relative);

}  // namespace quorvex::testing
