// Drawing across the picture in window coordinates: while one lives, both GL
// matrices are the identity (x and y from -1 to 1 cover the viewport); both
// come back when it goes, with the projection matrix left selected.
#pragma once

#include <GL/gl.h>

namespace quorvex {

class WindowCoordinates {
  public:
    WindowCoordinates() {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~WindowCoordinates() {
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
    WindowCoordinates(const WindowCoordinates&) = delete;
    WindowCoordinates& operator=(const WindowCoordinates&) = delete;
};

}  // namespace quorvex
