// What the ball's contacts in one physics step mean to the game: each contact
// with a bumper is a hit, which rings and scores; walls, flippers and side
// boxes are silent and score nothing.
#pragma once

#include <vector>

#include "physics/ball_contact.h"

namespace quorvex {

int bumperHitsIn(const std::vector<BallContact>& contacts);

}  // namespace quorvex
