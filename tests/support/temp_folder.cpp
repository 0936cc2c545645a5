/*
 * Ties a directory on disk to the lifetime of a TempFolder, so the paths it hands out are good
 * only while that object lives. The writers return the full path of the file they wrote.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <stdexcept>

namespace quorvex::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp picks a name no other test process holds: CTest runs them in parallel.
    std::string pattern = (fs::temp_directory_path() / "quorvex-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    root = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return (fs::path(root) / name).string();
}

std::string TempFolder::writeImage(const std::string& name, const cv::Mat& picture) const {
    const std::string p = file(name);
    if (!cv::imwrite(p, picture)) {
        throw std::runtime_error("cannot write " + p);
    }
    return p;
}

std::string TempFolder::writeText(const std::string& name, const std::string& text) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + p);
    }
    return p;
}

std::string writeTempFile(const std::string& name, const std::string& text) {
    // Made on the first call and removed at normal program exit; writing the same name again
    // replaces the earlier file.
    static const TempFolder folder;
    return folder.writeText(name, text);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream contents;
    // An empty file sets failbit on contents, yet str() still returns an empty string.
    contents << in.rdbuf();
    return contents.str();
}

std::string sourcePath(const std::string& relative) {
    return std::string(QUORVEX_SOURCE_DIR) + "/" + relative;
}

}  // namespace quorvex::testing
