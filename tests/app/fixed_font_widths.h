// A stand-in for the HUD's fonts in tests without a display: every character
// of a font is as wide as the real font's digits and letters, about.
#pragma once

#include <cstring>

#include "app/hud_layout.h"

namespace quorvex::testing {

// Pixels `text` takes in `font`.
inline int fixedWidth(HudFont font, const char* text) {
    const int perChar = font == HudFont::Helvetica10    ? 6
                        : font == HudFont::Designed8x13 ? 8
                        : font == HudFont::Helvetica18  ? 10
                                                        : 12;
    return perChar * static_cast<int>(std::strlen(text));
}

}  // namespace quorvex::testing
