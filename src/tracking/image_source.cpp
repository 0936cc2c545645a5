#include "tracking/image_source.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <stdexcept>

namespace quorvex {

ImageSource::~ImageSource() = default;

int ImageSource::bytesPerChannelOf(int depth) {
    switch (depth) {
        case CV_8U:
        case CV_8S:
            return 1;
        case CV_16U:  // 16-bit cameras (depth sensors, raw modes) deliver this
        case CV_16S:
            return 2;
        case CV_32S:
        case CV_32F:
            return 4;
        case CV_64F:
            return 8;
        default:
            return 0;
    }
}

void ImageSource::readDimensions() {
    if (frame.empty()) {
        throw std::runtime_error("Could not initialize image dimensions.");
    }
    width = frame.cols;
    height = frame.rows;
    const int bytes = bytesPerChannelOf(frame.depth());
    if (bytes == 0) {
        throw std::runtime_error("Unknown image depth.");
    }
    bytesPerChannel = bytes;
    channels = frame.channels();
}

const unsigned char* ImageSource::frameData() {
    if (!isLive() && pixelsAllocated) {
        return pixels.data();
    }
    const size_t rowBytes = static_cast<size_t>(width) * channels * bytesPerChannel;
    if (!pixelsAllocated) {
        pixels.assign(rowBytes * static_cast<size_t>(height), 0);
        pixelsAllocated = true;
    }
    grabFrame();
    // The buffer was sized from the first frame. A frame of another size or
    // type would be read past its end (or leave the buffer half stale), so it
    // is refused instead.
    if (frame.cols != width || frame.rows != height || frame.channels() != channels ||
        bytesPerChannelOf(frame.depth()) != bytesPerChannel) {
        throw std::runtime_error("Frame size or depth changed after the source was opened.");
    }
    for (int r = 0; r < height; ++r) {
        std::memcpy(pixels.data() + static_cast<size_t>(r) * rowBytes, frame.ptr(r), rowBytes);
    }
    return pixels.data();
}

}  // namespace quorvex

namespace quorvex {

StillSource::StillSource(const cv::Mat& picture, RowOrder order) {
    if (order == RowOrder::TopRowFirst) {
        if (!picture.empty()) {
            cv::flip(picture, frame, 0);
        }
    } else {
        picture.copyTo(frame);
    }
    readDimensions();
}

}  // namespace quorvex
