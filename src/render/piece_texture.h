// A table piece's picture as a GL texture, loaded where the look is built and
// deleted with it.
#pragma once

#include <string>

namespace quorvex {

class PieceTexture {
  public:
    // Loads the BMP and prints "Loading <file> to textureID <id>" on the
    // standard output (no newline; id 0 when loading failed). The texture
    // stays bound (without one, whatever was bound before stays). Needs a
    // current GL context; a missing GL texture name throws the loader's
    // error out.
    explicit PieceTexture(const std::string& file);
    ~PieceTexture();
    PieceTexture(const PieceTexture&) = delete;
    PieceTexture& operator=(const PieceTexture&) = delete;

    unsigned getId() const { return id; }
    const std::string& getFile() const { return file; }

  private:
    std::string file;
    unsigned id = 0;
};

}  // namespace quorvex
