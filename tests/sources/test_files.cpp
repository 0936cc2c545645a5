/*
 * Makes a uniquely named temporary directory, writes pictures and text into it by name, and
 * deletes the whole tree when the object is destroyed.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quorvex::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorvex-sources-XXXXXX").string();
    // mkdtemp replaces the six X's in the string's own buffer, so pattern must be writable and
    // holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    root = pattern;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string ScratchFolder::file(const std::string& name) const {
    // An absolute name would replace root, so pass relative ones.
    return (fs::path(root) / name).string();
}

std::string ScratchFolder::writeImage(const std::string& name, const cv::Mat& picture) const {
    const std::string p = file(name);
    if (!cv::imwrite(p, picture)) {
        throw std::runtime_error("cannot write " + p);
    }
    return p;
}

std::string ScratchFolder::writeText(const std::string& name, const std::string& text) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p;
}

// Codes before # are hexadecimal: 9dd0 is 40400.
const char kGameMarkerConfig[] =
    "66#0.08; table\n"
    "9dd0#0.05; bumper 1\n"
    "6066#0.05; bumper 2\n"
    "3bb8#0.05; bumper 3\n"
    "b3ce#0.05; left button\n"
    "8dff#0.05; right button\n";

cv::Mat plainPicture(int width, int height, const cv::Scalar& bgr) {
    // cv::Mat takes rows before columns, hence height first.
    return cv::Mat(height, width, CV_8UC3, bgr);
}

}  // namespace quorvex::testing
