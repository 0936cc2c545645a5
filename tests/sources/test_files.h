// A scratch folder per test, removed with everything in it afterwards.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>

namespace quorvex::testing {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return root; }
    // Full path of `name` inside the folder.
    std::string file(const std::string& name) const;
    // Writes `picture` (top row first, as files store it) as `name`.
    std::string writeImage(const std::string& name, const cv::Mat& picture) const;
    std::string writeText(const std::string& name, const std::string& text) const;

  private:
    std::string root;
};

// The six game markers in the marker file format: the table marker (102,
// 0.08 m) and five cards of 0.05 m.
extern const char kGameMarkerConfig[];

// A BGR picture of one colour.
cv::Mat plainPicture(int width, int height, const cv::Scalar& bgr);

}  // namespace quorvex::testing
