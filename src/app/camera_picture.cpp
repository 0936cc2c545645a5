#include "app/camera_picture.h"

#include <GL/gl.h>

#include "app/window_coordinates.h"

namespace quorvex {

void CameraPicture::draw(const cv::Mat& frame) const {
    if (frame.empty() || frame.dims != 2 || frame.depth() != CV_8U ||
        (frame.channels() != 3 && frame.channels() != 1) || frame.step[0] % frame.elemSize() != 0) {
        return;
    }
    const WindowCoordinates across;
    // The zoom and the raster position, and the unpacking, are given back
    // as they were.
    glPushAttrib(GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelZoom(static_cast<float>(width) / static_cast<float>(frame.cols),
                static_cast<float>(height) / static_cast<float>(frame.rows));
    glRasterPos2f(-1.0f, -1.0f);
    // Rows are read with the frame's own stride, so a frame of any width (or
    // a view into a larger picture) is drawn without a copy.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(frame.step[0] / frame.elemSize()));
    glDrawPixels(frame.cols, frame.rows, frame.channels() == 3 ? GL_BGR : GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, frame.data);
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace quorvex
