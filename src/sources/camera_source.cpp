#include "sources/camera_source.h"

#include <opencv2/core.hpp>

#include <iostream>
#include <stdexcept>

#include "pose/camera_model.h"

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
    // Some cameras deliver 1280 x 720 unless asked; one that cannot give the
    // designed size gives another, which the camera model then follows.
    capture.set(cv::CAP_PROP_FRAME_WIDTH, CameraModel::kDesignedWidthPx);
    capture.set(cv::CAP_PROP_FRAME_HEIGHT, CameraModel::kDesignedHeightPx);
    grabFrame();
    readDimensions();
    std::cout << "Camera " << index << " gives " << frameWidth() << " x " << frameHeight()
              << " pixels" << std::endl;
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
