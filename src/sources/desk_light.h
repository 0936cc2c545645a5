// Room light over a rendered desk picture: the virtual desk, the tracking
// tests and the tracking benchmark show the cards in the kinds of light a
// player's room may have. The light multiplies each pixel of a picture lit
// evenly (the paper white) by a gain that varies across the picture, and for
// an overexposed camera adds a lift that saturates the paper.
#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace quorvex {

enum class DeskLight {
    Normal,  // even light, as rendered
    Dim,     // a dim room: white paper at grey 50 to 100
    Lamp,    // a desk lamp near the top-left corner, falling off across the desk
    Bright,  // an overexposed camera: paper at 255, black ink at grey 130
    Shadow,  // soft-edged shadows drifting slowly across part of the desk
};

constexpr int kDeskLightCount = 5;

// "normal", "dim", "lamp", "bright", "shadow".
const char* deskLightName(DeskLight light);
// False (light unchanged) for any other name.
bool parseDeskLight(const std::string& name, DeskLight& light);
// The next kind in the order above, after Shadow Normal again.
DeskLight nextDeskLight(DeskLight light);

// Lights the 8-bit BGR or grey picture `frame` in place. `seconds` moves the
// shadows (they drift by about a card's width in ten seconds); the other
// kinds do not change with time.
void applyDeskLight(cv::Mat& frame, DeskLight light, double seconds);

}  // namespace quorvex
