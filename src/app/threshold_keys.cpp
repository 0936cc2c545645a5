/*
 * Works out the next threshold from the tracker's present mode and level, then sets it. The rule
 * stands in a function of its own that needs no tracker.
 */
#include "app/threshold_keys.h"

#include <algorithm>

#include "tracking/marker_tracker.h"

namespace quorvex {

ThresholdSetting afterThresholdKey(const ThresholdSetting& now, ThresholdKey key) {
    if (key == ThresholdKey::Automatic) {
        return {ThresholdMode::Automatic, now.level};
    }
    const int from =
        now.mode == ThresholdMode::Automatic ? MarkerTracker::kDefaultThreshold : now.level;
    // Raising wraps and lowering stops: 255 gives 265 % 256 = 9, while 5 gives max(0, -5) = 0.
    const int level = key == ThresholdKey::Raise ? (from + kThresholdKeyStep) % 256
                                                 : std::max(0, from - kThresholdKeyStep);
    return {ThresholdMode::Manual, level};
}

void pressThresholdKey(MarkerTracker& tracker, ThresholdKey key) {
    const ThresholdSetting next =
        afterThresholdKey({tracker.getThresholdMode(), tracker.getThreshold()}, key);
    if (next.mode == ThresholdMode::Automatic) {
        tracker.setAutomaticThreshold();
    } else {
        tracker.setThreshold(next.level);
    }
}

}  // namespace quorvex
