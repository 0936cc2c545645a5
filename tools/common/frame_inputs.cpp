#include "frame_inputs.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "tracking/video_source.h"

namespace quorvex::tools {
namespace {

namespace fs = std::filesystem;

bool unreadable(const FrameInputOptions& options, const std::string& input,
                const std::string& why) {
    std::cerr << options.tool << ": cannot read " << input << ": " << why << "\n";
    return false;
}

bool readPicture(const std::string& file, const FrameInputOptions& options,
                 const FrameHandler& handle) {
    const cv::Mat image = cv::imread(file, cv::IMREAD_COLOR);
    if (image.empty()) {
        return unreadable(options, file, "not a readable image");
    }
    handle(image, file, -1);
    return true;
}

// Every `step`-th frame, where step brings the video's frame rate down to
// about options.picturesPerSecond.
bool readVideo(const std::string& file, const FrameInputOptions& options,
               const FrameHandler& handle) {
    cv::VideoCapture capture;
    if (!capture.open(file, cv::CAP_ANY) || !capture.isOpened()) {
        return unreadable(options, file, "not a readable image, folder of images or video");
    }
    long step = 1;
    if (options.picturesPerSecond > 0.0) {
        const double fps = capture.get(cv::CAP_PROP_FPS);
        step = fps > options.picturesPerSecond ? std::lround(fps / options.picturesPerSecond) : 1;
    }
    cv::Mat image;
    long index = 0;
    for (; capture.read(image) && !image.empty(); ++index) {
        if (index % step == 0) {
            handle(image, file, index);
        }
    }
    return index > 0 || unreadable(options, file, "the video holds no readable frame");
}

}  // namespace

bool readFrameInput(const std::string& input, const FrameInputOptions& options,
                    const FrameHandler& handle) {
    std::error_code error;
    const fs::file_status status = fs::status(input, error);
    if (error || !fs::exists(status)) {
        return unreadable(options, input, "no such file or folder");
    }
    if (fs::is_directory(status)) {
        std::vector<std::string> files;
        try {
            files = VideoSource::listImages(input);
        } catch (const std::exception& e) {
            return unreadable(options, input, e.what());
        }
        if (files.empty()) {
            return unreadable(options, input, "the folder holds no images");
        }
        bool ok = true;
        for (const std::string& file : files) {
            ok = readPicture(file, options, handle) && ok;
            if (!ok && options.stopAtUnreadablePicture) {
                return false;
            }
        }
        return ok;
    }
    if (cv::haveImageReader(input)) {
        return readPicture(input, options, handle);
    }
    return readVideo(input, options, handle);
}

}  // namespace quorvex::tools
