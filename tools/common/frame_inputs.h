// Reading the pictures the tools are given on their command line: an image
// file, a folder of images (in name order) or a video file. Shared by
// quorvex-track and quorvex-calibrate, which differ only in what they do with
// each picture, how many frames of a video they take and whether a folder goes
// on past a picture it cannot read.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <string>

namespace quorvex::tools {

struct FrameInputOptions {
    // Prefix of the messages on standard error, e.g. "quorvex-track".
    std::string tool;
    // Whether a folder stops at the first of its pictures that cannot be read
    // (otherwise the others are still read and the folder counts as unreadable).
    bool stopAtUnreadablePicture = false;
    // Videos: the frames taken per second of video; 0 takes every frame.
    double picturesPerSecond = 0.0;
};

// Called for every picture read, top row first. `file` is the picture's file
// (for a video, the video's file) and `videoFrame` the frame's index in the
// video, -1 for a picture file.
using FrameHandler =
    std::function<void(const cv::Mat& picture, const std::string& file, long videoFrame)>;

// Hands the pictures of `input` to `handle`. False, after a message on
// standard error, when the input or a part of it could not be read.
bool readFrameInput(const std::string& input, const FrameInputOptions& options,
                    const FrameHandler& handle);

}  // namespace quorvex::tools
