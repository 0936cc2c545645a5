// Where the bumper cards lie on the table in one pass: the input that places
// the bumpers. The app fills it from what the tracker saw; physics never reads
// the tracker.
#pragma once

#include <array>

namespace quorvex {

constexpr int kBumperCardCount = 3;

// One bumper card. `seen`: the card and the table card were both tracked in
// this pass; then (x, y, z) is the card's centre in the table card's frame,
// metres, as in the table's layout.
struct BumperCardPlace {
    bool seen = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// In the order of the bumpers (bumper 1, 2, 3).
using BumperCardPlaces = std::array<BumperCardPlace, kBumperCardCount>;

}  // namespace quorvex
