// Fixed numbers of the table pieces' looks. Model units are the units of a
// piece's display list before its scale; lengths otherwise metres in the
// table's frame, angles degrees.
#pragma once

namespace quorvex {

// pi as the models use it (this decimal, not the full constant).
constexpr double kModelPi = 3.14159265359;
// Half turns per degree: with pi, the degrees to radians factor of the
// bumper's tube.
constexpr double kPerHalfTurnDegrees = 1.0 / 180.0;

// The ball's sphere model: latitude bands and longitude steps per band.
constexpr int kBallBands = 16;
constexpr int kBallSlices = 32;

// The flipper's paddle: model scale (model units to metres), depth of the
// model and its drop below the piece's pose (model units).
constexpr float kFlipperDrawScale = 0.01f;
constexpr float kPaddleDepth = 0.4f;

// The bumper's tube: model scale and drop (model units), quads around it and
// the turn of one quad. Its core is a GLU cylinder of these slices around and
// stacks along.
constexpr float kBumperDrawScale = 0.02f;
constexpr float kBumperTubeDrop = 0.4f;
constexpr int kBumperTubeQuads = 50;
constexpr float kBumperTubeStepDegrees = 7.2f;
constexpr int kCylinderSlices = 15;
constexpr int kCylinderStacks = 5;
// The one normal the bumper's tube is lit with (the core's outward normal at
// slice 0).
constexpr float kBumperTubeNormal[3] = {0.0f, 1.0f, 0.0f};

// The table's floor stands this high over the table marker and is tilted
// this much about x (everything on the table stands on it); guide lines are
// this wide (pixels).
constexpr float kFrameRaise = 0.05f;
constexpr float kFrameTiltDegrees = 13.0f;
constexpr float kGuideLineWidth = 5.0f;

}  // namespace quorvex
