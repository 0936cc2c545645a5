#include "app/camera_projection.h"

namespace quorvex {

namespace {

// Depth terms: clip volume from 0.0050025 to 10 (metres, the marker unit).
// These stay exactly as they are: the table's drawing order relies on them.
constexpr float kProjectionDepthScale = 1.001001f;
constexpr float kProjectionDepthOffset = 0.01001001f;

}  // namespace

void cameraProjection(const CameraModel& camera, int viewportWidthPx, int viewportHeightPx,
                      float (&out)[16]) {
    for (float& element : out) {
        element = 0.0f;
    }
    const float focalTerm = 2.0f * camera.focalPx;
    out[0] = focalTerm / static_cast<float>(viewportWidthPx);
    out[5] = focalTerm / static_cast<float>(viewportHeightPx);
    out[10] = kProjectionDepthScale;
    out[11] = -1.0f;
    out[14] = kProjectionDepthOffset;
}

}  // namespace quorvex
