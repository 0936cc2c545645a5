// The game's three sounds, synthesised from scratch.
#pragma once

#include "synth.h"

namespace quorvex::assets {

StereoBuffer makeBumperHit();     // bumper.wav: a short bright metallic ping
StereoBuffer makeFlipperClack();  // pad.wav: a short low knock with a click
// bg: 16 bars at 120 beats per minute (32 s) in A minor. Every note that rings
// past the end is wrapped to the start, so the loop has no seam.
StereoBuffer makeMusicLoop();

}  // namespace quorvex::assets
