// Plain shapes in immediate mode, and a rigid body's pose on the GL matrix.
// They draw in the current colour and set no other state.
#pragma once

namespace quorvex {

// Current GL matrix *= pose (rotation in the 3 x 4 row layout of the
// physics bodies).
void multiplyBodyTransform(const float position[3], const float rotation[12]);
// Solid box centred at the origin, no normals.
void drawBox(const float size[3]);
// drawBox at a pose given in double precision (taken to single first).
void drawBoxAtPose(const double position[3], const double rotation[12], const double size[3]);
// GLU cylinder along +z from z = 0, 15 slices, 5 stacks (with normals).
void drawCylinder(float radius, float height);

}  // namespace quorvex
