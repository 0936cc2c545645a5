// Writes small BMP pictures for tests: by hand (24-bit, either row order, or
// with a header that lies) and through SDL (8-bit palette, 32-bit).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex::testing {

struct Colour {
    std::uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Colour of picture pixel (x, y), y counted down from the top row.
using PixelFn = std::function<Colour(int x, int y)>;

inline void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A 24-bit BMP file (40-byte info header). headerWidth/headerHeight, when not
// zero, are written into the header instead of the real size, and only the
// real rows follow: a picture that claims more than the file holds.
inline std::vector<std::uint8_t> bmp24Bytes(int width, int height, const PixelFn& pixel,
                                            bool topDown = false, std::int32_t headerWidth = 0,
                                            std::int32_t headerHeight = 0) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes) * height;
    std::vector<std::uint8_t> out{'B', 'M'};
    putLe(out, 54 + dataSize, 4);
    putLe(out, 0, 4);
    putLe(out, 54, 4);
    putLe(out, 40, 4);
    putLe(out, static_cast<std::uint32_t>(headerWidth != 0 ? headerWidth : width), 4);
    const std::int32_t h = headerHeight != 0 ? headerHeight : (topDown ? -height : height);
    putLe(out, static_cast<std::uint32_t>(h), 4);
    putLe(out, 1, 2);   // planes
    putLe(out, 24, 2);  // bits per pixel
    putLe(out, 0, 4);   // uncompressed
    putLe(out, dataSize, 4);
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    for (int stored = 0; stored < height; ++stored) {
        const int y = topDown ? stored : height - 1 - stored;
        for (int x = 0; x < width; ++x) {
            const Colour c = pixel(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        out.resize(out.size() + static_cast<std::size_t>(rowBytes - width * 3), 0);
    }
    return out;
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A 24-bit BMP file of one colour, bottom row first.
inline void writePlainBmp(const std::string& path, int width, int height, Colour colour) {
    writeFile(path, bmp24Bytes(width, height, [colour](int, int) { return colour; }));
}

// An 8-bit palette BMP through SDL_SaveBMP: pixel (x, y) has palette index
// y * width + x, so width * height must not exceed 256.
inline void writeBmp8(const std::string& path, int width, int height, const PixelFn& pixel) {
    if (width * height > 256) {
        throw std::invalid_argument("palette picture too large");
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256] = {};
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < width; ++x) {
            const Colour c = pixel(x, y);
            colours[y * width + x] = {c.r, c.g, c.b, 255};
            row[x] = static_cast<std::uint8_t>(y * width + x);
        }
    }
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    const int result = SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    if (result != 0) {
        throw std::runtime_error(std::string("SDL_SaveBMP: ") + SDL_GetError());
    }
}

// A 32-bit BMP with an alpha channel through SDL_SaveBMP.
inline void writeBmp32(const std::string& path, int width, int height, const PixelFn& pixel,
                       std::uint8_t alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            const Colour c = pixel(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, alpha);
        }
    }
    const int result = SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    if (result != 0) {
        throw std::runtime_error(std::string("SDL_SaveBMP: ") + SDL_GetError());
    }
}

// Bits per pixel recorded in a BMP file's info header.
inline int bmpBitsPerPixel(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return bytes.size() < 30 ? -1 : bytes[28] | bytes[29] << 8;
}

}  // namespace quorvex::testing
