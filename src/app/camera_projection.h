// The GL projection that puts a camera-frame point (metres, the camera looking
// down -z) on the pixel where the camera's picture shows it, once that picture
// is stretched over a viewport.
#pragma once

#include "pose/camera_model.h"

namespace quorvex {

// Column-major, as glLoadMatrixf takes it: x_ndc = f X / -Z / (W / 2) for the
// camera's focal length f and picture width W (y the same with the height),
// for a viewport of viewportWidthPx x viewportHeightPx holding the picture
// scaled by viewport / picture (the augmented view's modelview scale). Depth
// runs backwards from about 0.005 to 10 m: nearer points get larger depths,
// which the table's drawing relies on.
void cameraProjection(const CameraModel& camera, int viewportWidthPx, int viewportHeightPx,
                      float (&out)[16]);

}  // namespace quorvex
