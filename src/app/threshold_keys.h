// The binarisation threshold as the player moves it with the keys: q raises
// the fixed level by ten, wrapping past 255 (250 -> 4); w lowers it by ten,
// stopping at 0; a returns to the automatic threshold. From automatic, q and
// w first switch to the fixed level the tracker starts with (120), so the
// first q gives 130 and the first w 110, whatever fixed level was used
// before. The tracker itself only takes a level or automatic.
#pragma once

#include "tracking/tracker_stages.h"

namespace quorvex {

class MarkerTracker;

enum class ThresholdKey {
    Raise,      // q
    Lower,      // w
    Automatic,  // a
};

// Grey levels the fixed level moves by per key press.
inline constexpr int kThresholdKeyStep = 10;

// The threshold as the tracker holds it: the mode, and the fixed level
// (grey, 0..255; kept while automatic).
struct ThresholdSetting {
    ThresholdMode mode = ThresholdMode::Automatic;
    int level = 0;
};

// The setting after `key` is pressed at `now`.
ThresholdSetting afterThresholdKey(const ThresholdSetting& now, ThresholdKey key);

// Moves the tracker's threshold as `key` does.
void pressThresholdKey(MarkerTracker& tracker, ThresholdKey key);

}  // namespace quorvex
