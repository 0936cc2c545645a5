// BMP pictures as OpenGL textures, and the fading overlay picture.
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

// A full-window picture drawn over the game that fades by 0.05 per draw.
// Texture has no destructor touching GL: the owner calls release() first.
class Texture {
  public:
    explicit Texture(const std::string& path);

    void release();      // deletes the GL texture
    void drawOverlay();  // draws at the current alpha, then fades
    // Draws at `opacity`, leaving the picture's own alpha as it is.
    void drawOverlayAt(float opacity) const;
    float getAlpha() const { return alpha; }
    void setAlpha(float value) { alpha = value; }
    int getFadeCount() const { return fadeCount; }
    void resetFadeCount() { fadeCount = 0; }
    unsigned getTextureId() const { return textureId; }

  private:
    unsigned textureId = 0;
    float alpha = 1.0f;
    float overlayFadeStep = 0.05f;
    int fadeCount = 0;
};

}  // namespace quorvex
