// BMP loading through SDL2 and the fading full-window overlay.
#include "render/texture.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <vector>

namespace quorvex {
namespace {

// Little-endian fields of a BMP file header followed by its info header.
std::int32_t readLe32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

int readLe16(const unsigned char* p) {
    return p[0] | p[1] << 8;
}

// Largest edge accepted when GL cannot report its own limit.
constexpr std::int64_t kFallbackMaxSize = 16384;

// Looks at the header before SDL allocates anything, so that a small file
// claiming a huge picture is turned away without a multi-gigabyte surface.
// Refuses pictures larger than GL can hold (maxSize; 0 when GL cannot say) and
// uncompressed pictures whose file is shorter than the pixel rows it claims.
// Anything else that is odd is left for SDL's loader to judge.
bool headerLooksSane(SDL_RWops* stream, int maxSize) {
    unsigned char header[34];
    const Sint64 fileSize = SDL_RWsize(stream);
    if (SDL_RWread(stream, header, sizeof header, 1) != 1) {
        return false;
    }
    if (SDL_RWseek(stream, 0, RW_SEEK_SET) != 0) {
        return false;
    }
    if (header[0] != 'B' || header[1] != 'M') {
        return false;
    }
    const std::int64_t dataOffset = static_cast<std::uint32_t>(readLe32(header + 10));
    const std::int32_t infoSize = readLe32(header + 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 0;
    std::int32_t compression = 0;
    if (infoSize == 12) {  // OS/2 core header: 16-bit sizes
        width = readLe16(header + 18);
        height = readLe16(header + 20);
        bitsPerPixel = readLe16(header + 24);
    } else if (infoSize >= 40) {
        width = readLe32(header + 18);
        height = readLe32(header + 22);
        bitsPerPixel = readLe16(header + 28);
        compression = readLe32(header + 30);
    } else {
        return false;
    }
    if (height < 0) {
        height = -height;  // stored top row first
    }
    if (width <= 0 || height == 0) {
        return false;
    }
    const std::int64_t limit = maxSize > 0 ? maxSize : kFallbackMaxSize;
    if (width > limit || height > limit) {
        return false;
    }
    const bool uncompressed = compression == 0 || compression == 3;  // BI_RGB, BI_BITFIELDS
    if (uncompressed && fileSize > 0) {
        const std::int64_t rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
        if (dataOffset + rowBytes * height > fileSize) {
            return false;
        }
    }
    return true;
}

// Opens path the way the game always has (an "rb" stream handed to SDL's BMP
// loader, which closes it) and returns the picture as 24-bit rows, bytes
// blue, green, red, top row first; nullptr on any failure.
SDL_Surface* loadBgrSurface(const std::string& path) {
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (!headerLooksSane(stream, maxSize)) {
        SDL_RWclose(stream);
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
    if (loaded == nullptr) {
        return nullptr;
    }
    // BGR24 is SDL's name for the array format whose bytes lie in memory in
    // the order blue, green, red: what GL_BGR reads. Palette and 32-bit
    // pictures come out of the conversion in the same layout.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

// Uploads rows of 3 bytes per pixel. SDL pads rows to 4 bytes, which is what
// an unpack alignment of 4 expects; a surface with any other pitch is copied
// into tightly packed rows first, so GL never reads past a row or the end.
void uploadBgr(const SDL_Surface* picture) {
    const int rowBytes = picture->w * 3;
    const int alignedRowBytes = (rowBytes + 3) / 4 * 4;
    if (picture->pitch == alignedRowBytes) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture->w, picture->h, 0, GL_BGR, GL_UNSIGNED_BYTE,
                     picture->pixels);
        return;
    }
    std::vector<unsigned char> packed(static_cast<std::size_t>(rowBytes) * picture->h);
    const auto* source = static_cast<const unsigned char*>(picture->pixels);
    for (int row = 0; row < picture->h; ++row) {
        const unsigned char* from = source + static_cast<std::size_t>(row) * picture->pitch;
        std::copy(from, from + rowBytes,
                  packed.begin() + static_cast<std::ptrdiff_t>(row) * rowBytes);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture->w, picture->h, 0, GL_BGR, GL_UNSIGNED_BYTE,
                 packed.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

bool loadBmpTexture(const std::string& path, unsigned& textureId) {
    SDL_Surface* picture = loadBgrSurface(path);
    if (picture == nullptr) {
        return false;
    }
    const int width = picture->w;
    if (width < 1 || (width & (width - 1)) != 0) {
        SDL_FreeSurface(picture);
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    textureId = 0;
    glGenTextures(1, &textureId);
    if (textureId == 0) {
        SDL_FreeSurface(picture);
        throw "Could not load texture...";
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    uploadBgr(picture);
    SDL_FreeSurface(picture);
    return true;
}

Texture::Texture(const std::string& path) {
    if (!loadBmpTexture(path, textureId)) {
        textureId = 0;
    }
}

void Texture::release() {
    glDeleteTextures(1, &textureId);
    textureId = 0;  // a second release deletes nothing
}

void Texture::drawOverlay() {
    drawOverlayAt(alpha);
    alpha = alpha - overlayFadeStep;
    if (alpha < 0.0f) {
        alpha = 0.0f;
        ++fadeCount;
    }
}

void Texture::drawOverlayAt(float opacity) const {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
    // Full width, from the bottom edge up to 0.8; the top band stays free.
    // t = 0 is the picture's top row, so it goes at the top of the quad.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 0.8f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.8f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace quorvex
