// The GL state a look changes while it draws, given back when it is done: the
// switches (texturing, colour material, depth test), the texture bound, the
// line width and the lighting (materials), and any more attribute groups the
// look names. The colour and the normal are not saved: every look sets its
// own before it draws. One per draw: an attribute push nested inside another
// is not given back reliably by every driver (Mesa skipped groups on the
// outer pop in our tests).
#pragma once

#include <GL/gl.h>

namespace quorvex {

class SavedLookState {
  public:
    explicit SavedLookState(GLbitfield moreGroups = 0) {
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | moreGroups);
    }
    ~SavedLookState() { glPopAttrib(); }
    SavedLookState(const SavedLookState&) = delete;
    SavedLookState& operator=(const SavedLookState&) = delete;
};

}  // namespace quorvex
