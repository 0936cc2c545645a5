#include "tracking/camera_source.h"

#include <opencv2/core.hpp>

#include <stdexcept>

namespace quorvex {

CameraSource::CameraSource(int cameraIndex) {
    openCamera(cameraIndex);
}

// The capture is released before the base class frees the pixel buffer.
CameraSource::~CameraSource() {
    capture.release();
}

void CameraSource::openCamera(int cameraIndex) {
    // "Any camera" is the first device of whichever backend answers.
    const int index = cameraIndex < 0 ? 0 : cameraIndex;
    if (!capture.open(index, cv::CAP_ANY) || !capture.isOpened()) {
        throw std::runtime_error("Camera could not be initialized properly.");
    }
    grabFrame();
    readDimensions();
}

const cv::Mat& CameraSource::grabFrame() {
    frame.release();
    if (!capture.read(raw) || raw.empty()) {
        throw std::runtime_error("Could not query frame from camera.");
    }
    cv::flip(raw, frame, 0);
    return frame;
}

}  // namespace quorvex
