// The table's geometry: its box and where its pieces stand, in the table
// marker's frame (metres; x toward the player's right, y away from the
// player, z up from the paper), turns in radians. Physics builds the world
// and the pieces from it, render draws the frame from it, the card sheet's
// drawing shows the table's outline from it.
#pragma once

namespace quorvex {

// A piece's place.
struct TablePlace {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The table's box, centred on the marker: the floor `width` across and
// `length` up the table, the drawn walls `wallHeight` high (none on the
// player's side). The world holds the ball inside planes at the floor's edges
// (the near one too) and under a lid at `lidHeight`.
struct TableBox {
    float width, length, wallHeight, lidHeight;
};
constexpr TableBox kTableBox = {0.2f, 0.2f, 0.04f, 0.2f};

// Two slanted planes close the lower corners and lead the ball towards the
// flippers: unit normal (+-normalX, normalY, 0) pointing into the playfield
// (the left one with +normalX), at signed distance `distance` from the origin.
struct SlantPlane {
    double normalX, normalY, distance;
};
constexpr SlantPlane kSlant = {0.764842187, 0.644217687, -0.076321};

// The guide lines drawn on the floor: from each flipper's place outwards and
// up the table. The right one; the left one is mirrored in x.
constexpr TablePlace kGuideLineStart = {0.04f, -0.065f, 0.01f};
constexpr TablePlace kGuideLineEnd = {0.116484217f, -0.000578231295f, 0.01f};

// Flippers: the right one at +kFlipperX, the left one mirrored. Built there
// (in single precision, as the pieces take their places) and put back there
// in every tracked frame.
constexpr double kFlipperX = 0.04;
constexpr double kFlipperY = -0.065;
constexpr double kFlipperZ = 0.01;

// Side boxes: the right one at +kSideBoxX, the left one mirrored. They are
// built lower on the table (kSideBoxBuildY) than where every tracked frame
// holds them (kSideBoxY, turned by kSideBoxTurnRad about z, the left one
// positively): the two places differ by design.
constexpr float kSideBoxX = 0.08f;
constexpr float kSideBoxBuildY = -0.065f;
constexpr float kSideBoxY = -0.045f;
constexpr float kSideBoxZ = 0.01f;
constexpr float kSideBoxTurnRad = 0.9f;

// Bumpers, until their cards are tracked.
constexpr TablePlace kBumperStartPlaces[3] = {
    {-0.03f, 0.05f, 0.02f},
    {0.03f, 0.03f, 0.02f},
    {0.03f, 0.0f, 0.02f},
};

// The ball: where it is built, and where it is put back (a game's start, a
// lost ball, the r key) at a random x in [0, kBallResetXSpread) so that
// balls differ.
constexpr TablePlace kBallStartPlace = {0.01f, 0.05f, 0.02f};
constexpr double kBallResetXSpread = 0.01;
constexpr float kBallResetY = 0.05f;
constexpr float kBallResetZ = 0.02f;

}  // namespace quorvex
