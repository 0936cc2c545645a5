// Arbitrary small frames through the whole tracker. The first bytes choose
// the frame's width, height, channel count and threshold (automatic or a
// fixed level); the rest are its
// pixels (repeated to fill the frame). The registry must stay consistent.
#include <cmath>
#include <cstdint>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "tracking/marker_tracker.h"

namespace {

quorvex::MarkerTracker& tracker() {
    static quorvex::MarkerTracker* t = [] {
        auto* created = new quorvex::MarkerTracker;
        created->setFollowedCode(quorvex::kTableMarkerCode);
        created->setMarkerConfig(quorvex::gameCardEntries());
        return created;
    }();
    return *t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const int width = 1 + data[0] % 96;
    const int height = 1 + data[1] % 96;
    static const int kChannels[4] = {1, 3, 4, 3};
    const int channels = kChannels[data[2] % 4];
    const int thresholdSteps = data[3] % 26;
    data += 4;
    size -= 4;
    cv::Mat frame(height, width, CV_8UC(channels), cv::Scalar::all(255));
    if (size > 0) {
        uint8_t* pixels = frame.ptr<uint8_t>();
        const size_t total = frame.total() * frame.elemSize();
        for (size_t i = 0; i < total; ++i) {
            pixels[i] = data[i % size];
        }
    }
    quorvex::MarkerTracker& t = tracker();
    // Step 0 is the automatic threshold; the others fixed levels as the keys give them.
    if (thresholdSteps == 0) {
        t.setAutomaticThreshold();
    } else {
        // 120, then the q key's steps of ten, wrapping past 255.
        t.setThreshold((quorvex::MarkerTracker::kDefaultThreshold + 10 * (thresholdSteps - 1)) %
                       256);
    }
    t.processFrame(frame);
    if (t.trackedCount() > 6) {
        __builtin_trap();
    }
    for (const quorvex::TrackedMarker& m : t.trackedMarkers()) {
        const float values[7] = {m.pose.t.x, m.pose.t.y, m.pose.t.z, m.pose.q.x,
                                 m.pose.q.y, m.pose.q.z, m.pose.q.w};
        for (float v : values) {
            if (!std::isfinite(v)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
