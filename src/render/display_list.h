// A GL display list owned by its holder: made empty on construction, deleted
// with it. Needs a current GL context at both ends.
#pragma once

#include <vector>

#include "render/piece_models.h"

namespace quorvex {

class DisplayList {
  public:
    DisplayList();
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    unsigned getId() const { return id; }
    void call() const;

  private:
    unsigned id = 0;
};

// Inside glNewList or out: one glBegin(primitive) ... glEnd of the vertices
// with their texture coordinates (no normals).
void emitTextured(unsigned primitive, const std::vector<ModelVertex>& vertices);

}  // namespace quorvex
