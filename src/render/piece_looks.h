// How each table piece looks: its texture, display list and colours, drawn at
// the pose the physics gives it. Every look sets the colour, normal and
// texturing it needs, so no look depends on the one drawn before it, and
// gives back the rest of the GL state it changes (SavedLookState); all of
// them expect the game's GL state (depth test, blending, lighting with colour
// material) and the table floor's frame on the modelview matrix. Building a
// look needs a current GL context; its GL objects go with it.
#pragma once

#include <string>

#include "render/display_list.h"
#include "render/texture.h"

namespace quorvex {

// The floor, three walls (none on the player's side) and the two red guide
// lines, drawn in the floor's frame.
class FrameLook {
  public:
    explicit FrameLook(const std::string& textureFile);
    // width across (x), length up the table (y), walls wallHeight high.
    void draw(float width, float length, float wallHeight) const;
    unsigned getTextureId() const { return texture.getId(); }

  private:
    Texture texture;  // loaded saying so
};

// The paddle: an extruded textured pentagon, turned by turnDegrees about z
// (the right paddle points left), over its plain collision box.
class FlipperLook {
  public:
    // boxColour: RGBA of the collision box.
    FlipperLook(const std::string& textureFile, float turnDegrees, const float boxColour[4]);

    // The box at the body's own pose (double precision) and size; the paddle
    // at the remembered pose.
    void draw(const double bodyPosition[3], const double bodyRotation[12], const double boxSize[3],
              const float position[3], const float rotation[12]) const;
    unsigned getTextureId() const { return texture.getId(); }
    unsigned getDisplayList() const { return paddle.getId(); }
    float getTurnDegrees() const { return turnDegrees; }

  private:
    Texture texture;  // loaded saying so
    float turnDegrees = 0.0f;
    float boxColour[4] = {1, 1, 1, 1};
    DisplayList paddle;
};

// A plain cylinder (the capsule's radius and length) inside a taller
// textured tube, at the remembered position, unturned.
class BumperLook {
  public:
    explicit BumperLook(const std::string& textureFile);
    void draw(const float position[3], float radius, float length) const;
    unsigned getTextureId() const { return texture.getId(); }
    unsigned getDisplayList() const { return tube.getId(); }

  private:
    Texture texture;  // loaded saying so
    DisplayList tube;
};

// The ball, textured, in four passes so that it stays faintly visible where
// pieces drawn before it hide it.
class BallLook {
  public:
    explicit BallLook(const std::string& textureFile);
    void draw(const float position[3], const float rotation[12], double radius) const;
    unsigned getTextureId() const { return texture.getId(); }
    unsigned getDisplayList() const { return sphere.getId(); }

  private:
    Texture texture;  // loaded saying so
    DisplayList sphere;
};

// The box beside a flipper, plain translucent white.
class SideBoxLook {
  public:
    void draw(const float position[3], const float rotation[12], const float size[3]) const;
};

}  // namespace quorvex
