// A webcam read through cv::VideoCapture.
#pragma once

#include <opencv2/videoio.hpp>

#include "sources/image_source.h"

namespace quorvex {

class CameraSource : public ImageSource {
  public:
    // Camera index -1 opens the first camera the capture library finds; any
    // other index opens that camera. Asks it for the designed 640 x 480, grabs
    // one frame, so currentFrame() is valid from the start, and says once on
    // standard output which size the camera gives. Throws std::runtime_error with
    // "Camera could not be initialized properly.",
    // "Could not query frame from camera.",
    // "Could not initialize image dimensions." or "Unknown image depth.".
    explicit CameraSource(int cameraIndex = -1);
    ~CameraSource() override;

    bool isLive() const override { return true; }
    // Reads the next frame and stores it upside down in `frame` (bottom row
    // first). On failure `frame` is left empty and the error is thrown.
    const cv::Mat& grabFrame() override;

  private:
    void openCamera(int cameraIndex);

    cv::VideoCapture capture;
    cv::Mat raw;  // the frame as the camera delivers it, top row first; reused
};

}  // namespace quorvex
