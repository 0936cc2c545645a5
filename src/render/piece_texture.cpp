#include "render/piece_texture.h"

#include <GL/gl.h>

#include "render/texture.h"

namespace quorvex {

PieceTexture::PieceTexture(const std::string& path) : file(path) {
    glGetError();  // a stale error must not be taken for this load's
    loadBmpTexture(file, id);
    printTextureLoaded(file, id);
}

PieceTexture::~PieceTexture() {
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
}

}  // namespace quorvex
