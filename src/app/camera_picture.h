// The camera's frame as the game's background: stretched over the whole
// viewport, whatever the frame's size.
#pragma once

#include <opencv2/core/mat.hpp>

namespace quorvex {

class CameraPicture {
  public:
    // The viewport the picture fills, pixels.
    void setViewport(int widthPx, int heightPx) {
        width = widthPx;
        height = heightPx;
    }
    // An 8-bit BGR or grey frame, stored bottom row first; a frame of any
    // other kind draws nothing. Draws over what is there (no depth test is
    // set here) and leaves the GL matrices, the pixel zoom, the raster
    // position and the unpacking as it found them, the projection matrix
    // selected.
    void draw(const cv::Mat& frame) const;

  private:
    int width = 640;
    int height = 480;
};

}  // namespace quorvex
