// Reading the pictures the tools are given on their command line: an image
// file, a folder of images (in name order), a video file or a raw MJPEG
// stream. Shared by quorvex-track and quorvex-calibrate, which differ only in
// what they do with each picture and how many frames of a video they take.
//
// Every input is accounted for: what cannot be read (no permission, a loop of
// symbolic links, a FIFO or device, a file that is not a picture, a picture
// that does not decode) is named on standard error with the reason and left
// out, and the rest is read. Nothing but regular files and folders is ever
// opened, so a FIFO never leaves a tool waiting.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace quorvex::tools {

struct FrameInputOptions {
    // Prefix of the messages on standard error, e.g. "quorvex-track".
    std::string tool;
    // Videos: the frames taken per second of video; 0 takes every frame.
    double picturesPerSecond = 0.0;
};

// Called for every picture read, top row first. `file` is the picture's file
// (for a video, the video's file) and `videoFrame` the frame's index in the
// video, -1 for a picture file.
using FrameHandler =
    std::function<void(const cv::Mat& picture, const std::string& file, long videoFrame)>;

// Hands the pictures of `input` to `handle`. False, after a message on
// standard error, when the input or a picture of a folder could not be read
// (the folder's other pictures are still handed over); entries of a folder
// that are not pictures, or that cannot be opened at all, are named and
// skipped without making it false.
bool readFrameInput(const std::string& input, const FrameInputOptions& options,
                    const FrameHandler& handle);

// Splits a raw MJPEG stream (JPEG pictures one after another, as webcams send
// them) into its pictures by walking the JPEG markers: a marker's length is
// skipped, and inside entropy-coded data only 0xFF followed by neither 0x00
// nor a restart marker ends it.
class MjpegSplitter {
  public:
    explicit MjpegSplitter(std::istream& stream) : in(stream) {}
    // The next picture's bytes, from its start to its end marker (or to the
    // end of the stream when it is cut off). False when no picture is left.
    bool next(std::vector<unsigned char>& jpeg);

  private:
    std::istream& in;
};

}  // namespace quorvex::tools
