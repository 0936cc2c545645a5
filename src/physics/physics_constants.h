// Fixed numbers of the physics world and the table pieces. Lengths are metres
// in the table marker's frame (x across the table, y up it, z up from the
// floor), times seconds, angles radians unless the name says degrees.
#pragma once

namespace quorvex {

// --- World -------------------------------------------------------------------
// Gravity in m/s^2: 8 down the table (-y) and 6 into it (-z), magnitude 10.
constexpr double kGravityX = 0.0;
constexpr double kGravityY = -8.0;
constexpr double kGravityZ = -6.0;
// Global constraint force mixing of the world (dimensionless, ODE's CFM).
constexpr double kWorldCfm = 1e-5;
// Simulated time advanced by one step, in seconds; game time counts in steps
// of it (app/game_time.h).
constexpr double kStepSeconds = 0.01;
// Most contact points asked of one geometry pair.
constexpr int kMaxContacts = 4;

// Surfaces of contacts (friction coefficient mu, restitution bounce, least
// approach speed in m/s for a bounce).
constexpr double kContactMu = 0.1;
constexpr double kBumperBounce = 1.0;
constexpr double kBumperBounceVel = 0.01;
constexpr double kBoxBounce = 0.1;
constexpr double kBoxBounceVel = 0.2;

// --- Table pieces --------------------------------------------------------------
// Ball: sphere radius (single precision, widened where it reaches ODE),
// density in kg/m^3, and the y below which it is lost (its start place is in
// layout/table_layout.h).
constexpr float kBallRadius = 0.008f;
constexpr double kBallDensity = 3.0;
constexpr float kBallLostBelowY = -0.09f;

// Flipper: collision box (length along x, square cross-section), density,
// hinge stops in radians.
constexpr float kFlipperLength = 0.08f;
constexpr float kFlipperThickness = 0.01f;
constexpr double kFlipperDensity = 70.0;
constexpr double kFlipperLoStop = -0.4;
constexpr double kFlipperHiStop = 0.7;
constexpr double kFlipperHingeBounce = 0.0;
// Strokes: forces in newtons up the table (+y, world frame) at the paddle's
// centre of mass. A flipper key's release adds kKeyStrokeForceN once, to the
// next step; a covered button card adds kCardStrokeForceN before every step.
constexpr double kKeyStrokeForceN = 0.2;
constexpr double kCardStrokeForceN = 0.1;
// Rest angles about z (radians, from the paddle's unturned build): a paddle
// whose button card is visible is set back to its angle before every step.
constexpr float kLeftFlipperRestRad = -0.7f;
constexpr float kRightFlipperRestRad = 0.7f;

// Bumper: capsule radius and length (metres), density.
constexpr float kBumperRadius = 0.01f;
constexpr float kBumperLength = 0.01f;
constexpr double kBumperDensity = 7.0;
constexpr int kBumperMassDirection = 1;  // ODE axis index: 1 = x

// Side box: edge lengths along x, y, z (metres) and density.
constexpr float kSideBoxSizeX = 0.02f;
constexpr float kSideBoxSizeY = 0.08f;
constexpr float kSideBoxSizeZ = 0.05f;
constexpr double kSideBoxDensity = 7.0;

}  // namespace quorvex
