// Value types of a marker pose. All components are 32-bit floats.
//
// Frames: the camera frame has x to the right of the picture, y up the picture
// and z toward the viewer (visible points have z < 0). The marker frame has its
// origin at the centre of the black square, x toward the printed right edge,
// y toward the printed top edge, z = x cross y out of the paper.
#pragma once

#include <type_traits>

namespace quorvex {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// (x, y, z) is the vector part, w the scalar part; expected to be unit length.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Position of the marker centre (camera frame, in the unit of the configured
// marker size, metres) and the rotation from marker axes to camera axes.
// Stored translation first; the registry copies it as a block of seven floats.
struct MarkerPose {
    Vector3 t;
    Quaternion q;
};

static_assert(sizeof(MarkerPose) == 7 * sizeof(float), "a pose is seven packed floats");
static_assert(std::is_standard_layout<MarkerPose>::value, "a pose is copied as raw floats");

}  // namespace quorvex
