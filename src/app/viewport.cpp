#include "app/viewport.h"

#include <algorithm>

namespace quorvex {

Viewport fitViewport(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    const long long w = std::max(windowWidth, 1);
    const long long h = std::max(windowHeight, 1);
    const long long pw = std::max(pictureWidth, 1);
    const long long ph = std::max(pictureHeight, 1);
    Viewport v;
    if (w * ph >= h * pw) {
        // Wider than the picture: full height, bars left and right.
        v.height = static_cast<int>(h);
        v.width = static_cast<int>(std::clamp((h * pw + ph / 2) / ph, 1LL, w));
    } else {
        // Taller than the picture: full width, bars above and below.
        v.width = static_cast<int>(w);
        v.height = static_cast<int>(std::clamp((w * ph + pw / 2) / pw, 1LL, h));
    }
    v.x = static_cast<int>((w - v.width) / 2);
    v.y = static_cast<int>((h - v.height) / 2);
    return v;
}

HudFont hudFontFor(int heightPx) {
    // Thresholds in twice the designed height, to stay in whole numbers.
    constexpr int kDesignedHeightPx = 480;
    if (2 * heightPx >= 4 * kDesignedHeightPx) {
        return HudFont::TimesRoman24;
    }
    if (2 * heightPx >= 3 * kDesignedHeightPx) {
        return HudFont::Helvetica18;
    }
    return HudFont::Designed8x13;
}

}  // namespace quorvex
