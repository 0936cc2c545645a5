#include <GL/gl.h>

#include "layout/table_layout.h"
#include "render/look_constants.h"
#include "render/look_state.h"
#include "render/piece_looks.h"

namespace quorvex {

namespace {

// The floor and walls let the camera picture show through.
constexpr float kWallColour[4] = {1, 1, 1, 0.4f};

void guideLine(float side) {
    glBegin(GL_LINES);
    glVertex3f(side * kGuideLineStart.x, kGuideLineStart.y, kGuideLineStart.z);
    glVertex3f(side * kGuideLineEnd.x, kGuideLineEnd.y, kGuideLineEnd.z);
    glEnd();
}

}  // namespace

FrameLook::FrameLook(const std::string& textureFile)
    : texture(textureFile, Texture::Said::Loading) {}

void FrameLook::draw(float width, float length, float wallHeight) const {
    const SavedLookState saved;  // the guide lines' width among it
    // Untextured lines, facing up.
    glNormal3f(0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(kGuideLineWidth);
    glColor3f(1, 0, 0);
    guideLine(-1.0f);
    guideLine(1.0f);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glColor4fv(kWallColour);
    const float w = width * 0.5f;
    const float l = length * 0.5f;
    const float h = wallHeight;
    // The floor, then the left, right and far wall; the near side stays
    // open to the player. Every quad carries the whole picture.
    const float quads[4][4][3] = {
        {{-w, -l, 0}, {w, -l, 0}, {w, l, 0}, {-w, l, 0}},
        {{-w, -l, h}, {-w, -l, 0}, {-w, l, 0}, {-w, l, h}},
        {{w, -l, h}, {w, -l, 0}, {w, l, 0}, {w, l, h}},
        {{-w, l, h}, {-w, l, 0}, {w, l, 0}, {w, l, h}},
    };
    const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    glBegin(GL_QUADS);
    for (const auto& quad : quads) {
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(corners[i][0], corners[i][1]);
            glVertex3f(quad[i][0], quad[i][1], quad[i][2]);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace quorvex
