// What the calibration's tests share: the camera of a rendered desk view.
#pragma once

#include "pose/camera_model.h"

namespace quorvex::testing {

// A centred pinhole of `focalPx` for pictures of widthPx x heightPx.
inline CameraModel cameraOf(float focalPx, int widthPx = 640, int heightPx = 480) {
    CameraModel camera;
    camera.widthPx = widthPx;
    camera.heightPx = heightPx;
    camera.focalPx = focalPx;
    return camera;
}

}  // namespace quorvex::testing
