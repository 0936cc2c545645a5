/*
 * Holds what the sources share, the reading of a frame's dimensions, and a source that stores one
 * picture at construction and checks it there.
 */
#include "sources/image_source.h"

#include <opencv2/core.hpp>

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
        // Zero tells readDimensions() to refuse the frame.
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

StillSource::StillSource(const cv::Mat& picture, RowOrder order) {
    if (order == RowOrder::TopRowFirst) {
        // cv::flip fails on an empty picture; skipping it leaves `frame` empty, so
        // readDimensions() throws its own error instead.
        if (!picture.empty()) {
            cv::flip(picture, frame, 0);
        }
    } else {
        // A deep copy, so later changes to the caller's picture do not reach the stored frame.
        picture.copyTo(frame);
    }
    readDimensions();
}

}  // namespace quorvex
