/*
 * Ties one GL list name to an object's lifetime and emits textured vertices that can be recorded
 * into such a list.
 */
#include "render/display_list.h"

#include <GL/gl.h>

namespace quorvex {

DisplayList::DisplayList() : id(glGenLists(1)) {}

DisplayList::~DisplayList() {
    // glGenLists returns 0 on failure, which leaves nothing to delete.
    if (id != 0 && glIsList(id)) {
        glDeleteLists(id, 1);
    }
}

void DisplayList::call() const {
    glCallList(id);
}

void emitTextured(unsigned primitive, const std::vector<ModelVertex>& vertices) {
    glBegin(primitive);
    for (const ModelVertex& v : vertices) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

}  // namespace quorvex
