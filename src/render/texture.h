// BMP pictures as OpenGL textures.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvex {

// GL gave no texture name (no current context, or no names left); what()
// is "Could not load texture...".
class TextureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Loads a BMP file as a 2-D RGB texture (level 0, linear filters). Returns
// false, leaving textureId untouched, when the file is missing or unreadable,
// larger than 4096 pixels on an edge (judged from its header, before anything
// is decoded) or its width is not a power of two; the first failure of each
// path writes one warning with the path and the reason to standard error. Throws
// TextureError when GL gives no texture name.
// The new texture stays bound. Needs a current GL context.
bool loadBmpTexture(const std::string& path, unsigned& textureId);

// The line every loaded picture leaves on the standard output, "Loading
// <path> to textureID <id>" (no line break; id 0 when loading failed).
void printTextureLoaded(const std::string& path, unsigned textureId);

// A BMP picture as a GL texture, owned: deleted with this object, so the
// context it was loaded in must still be current then. Loaded as
// loadBmpTexture loads (left bound); id 0 when the picture could not be
// loaded (GL then draws the quad untextured). Throws TextureError when GL
// gives no texture name.
class Texture {
  public:
    // Whether loading says so on the standard output, with
    // printTextureLoaded's line.
    enum class Said { Quietly, Loading };

    explicit Texture(const std::string& file, Said said = Said::Quietly);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    unsigned getId() const { return id; }
    const std::string& getFile() const { return file; }

  private:
    std::string file;
    unsigned id = 0;
};

}  // namespace quorvex
