// BMP loading through SDL2 into GL textures.
#include "render/texture.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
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

// Largest picture edge accepted (pixels), checked in the header before
// anything is decoded: a few kilobytes of run-length-compressed data may claim
// 16384 x 16384 pixels, which SDL would allocate in full.
constexpr std::int64_t kMaxBmpEdgePixels = 4096;

// Looks at the header before SDL allocates anything, so that a small file
// claiming a huge picture is turned away without a multi-gigabyte surface.
// Refuses pictures larger than kMaxBmpEdgePixels or than GL can hold (maxSize;
// 0 when GL cannot say), compressed or not, and uncompressed pictures whose
// file is shorter than the pixel rows it claims. Anything else that is odd is
// left for SDL's loader to judge. Returns the reason of a refusal, or "".
std::string checkHeader(SDL_RWops* stream, int maxSize) {
    unsigned char header[34];
    const Sint64 fileSize = SDL_RWsize(stream);
    const size_t got = SDL_RWread(stream, header, 1, sizeof header);
    if (got >= 2 && (header[0] != 'B' || header[1] != 'M')) {
        return "not a BMP file";
    }
    if (got != sizeof header) {
        return "too short for a BMP header";
    }
    if (SDL_RWseek(stream, 0, RW_SEEK_SET) != 0) {
        return std::string("cannot seek: ") + SDL_GetError();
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
        return "unknown BMP header of " + std::to_string(infoSize) + " bytes";
    }
    if (height < 0) {
        height = -height;  // stored top row first
    }
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height == 0) {
        return "a picture of " + size;
    }
    std::int64_t limit = kMaxBmpEdgePixels;
    if (maxSize > 0 && maxSize < limit) {
        limit = maxSize;
    }
    if (width > limit || height > limit) {
        return size + " is more than " + std::to_string(limit) + " pixels on an edge";
    }
    const bool uncompressed = compression == 0 || compression == 3;  // BI_RGB, BI_BITFIELDS
    if (uncompressed && fileSize > 0) {
        const std::int64_t rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
        if (dataOffset + rowBytes * height > fileSize) {
            return "cut off: " + size + " need " + std::to_string(dataOffset + rowBytes * height) +
                   " bytes, the file has " + std::to_string(fileSize);
        }
    }
    return "";
}

// Why a file cannot be opened: the system's reason when it has one.
std::string openFailure(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    return SDL_GetError();
}

// One warning per picture file, however many pieces load it.
void warnOnce(const std::string& path, const std::string& reason) {
    static std::set<std::string> warned;
    if (warned.insert(path).second) {
        std::cerr << "Warning: could not load picture " << path << ": " << reason << std::endl;
    }
}

// Opens path the way the game always has (an "rb" stream handed to SDL's BMP
// loader, which closes it) and returns the picture as 24-bit rows, bytes
// blue, green, red, top row first; nullptr with the reason on any failure.
SDL_Surface* loadBgrSurface(const std::string& path, std::string& reason) {
    // Only a regular file is opened: a named pipe would keep the game
    // waiting for a writer, a device be read without end.
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr) {
        reason = openFailure(path);
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    reason = checkHeader(stream, maxSize);
    if (!reason.empty()) {
        SDL_RWclose(stream);
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
    if (loaded == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    // BGR24 is SDL's name for the array format whose bytes lie in memory in
    // the order blue, green, red: what GL_BGR reads. Palette and 32-bit
    // pictures come out of the conversion in the same layout.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        reason = SDL_GetError();
    }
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

void printTextureLoaded(const std::string& path, unsigned textureId) {
    std::cout << "Loading " << path << " to textureID " << textureId << std::flush;
}

bool loadBmpTexture(const std::string& path, unsigned& textureId) {
    std::string reason;
    SDL_Surface* picture = loadBgrSurface(path, reason);
    if (picture == nullptr) {
        warnOnce(path, reason);
        return false;
    }
    const int width = picture->w;
    if (width < 1 || (width & (width - 1)) != 0) {
        SDL_FreeSurface(picture);
        warnOnce(path, "its width of " + std::to_string(width) + " pixels is not a power of two");
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    textureId = 0;
    glGenTextures(1, &textureId);
    if (textureId == 0) {
        SDL_FreeSurface(picture);
        throw TextureError("Could not load texture...");
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    uploadBgr(picture);
    SDL_FreeSurface(picture);
    return true;
}

Texture::Texture(const std::string& path, Said said) : file(path) {
    glGetError();  // a stale error must not be taken for this load's
    loadBmpTexture(file, id);
    if (said == Said::Loading) {
        printTextureLoaded(file, id);
    }
}

Texture::~Texture() {
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
}

}  // namespace quorvex
