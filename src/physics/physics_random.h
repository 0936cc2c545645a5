// Random numbers for the table's choices (the place a ball is put back at).
#pragma once

#include <functional>

namespace quorvex {

// A source of numbers uniform in [0, 1); each call gives the next.
using UniformRandom = std::function<double()>;

// ODE's one library-wide generator. Its quick step draws from it too (the
// order in which it relaxes each island's constraints), so the numbers the
// table gets from it depend on the steps taken between: a game is repeated
// exactly only from the same seed with the same steps. The game's default
// source; ODE starts it at seed 0.
double drawSolverRandom();
void seedSolverRandom(unsigned long seed);

}  // namespace quorvex
