// The room pictures of the accuracy table (the normal scenes and the scenes
// in each room light), tracked in order on one tracker as quorvex-track
// tracks a folder of pictures without --each: each picture has the one before
// it as its last frame, though the two are unrelated. What the tracker keeps
// from one frame to the next (the misread-neighbour rule, the choice between
// two finds of one code, following the table card) must not give a card a
// wrong name there.
//
// Counters: found_pct, the share of the cards in the pictures found within
// 2 px (the accuracy table's measure); wrong, finds that are not so;
// renamed, finds whose corners lie on another card of the picture (a card
// under a wrong name); median_ms, the median time per picture. --sample K
// takes the accuracy table's sample K (setInOrderSample).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_scenes.h"
#include "cards/marker_list.h"
#include "in_order_bench.h"
#include "sources/desk_light.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace bench {
namespace {

// Mean distance of the four corners.
double meanCornerPx(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        sum += cv::norm(a[k] - b[k]);
    }
    return sum / 4.0;
}

// The same with b's corners taken in the quarter turn that fits a best: a
// card under another's name has that card's corners in its own order.
double meanCornerAnyTurnPx(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double best = -1.0;
    for (int turn = 0; turn < 4; ++turn) {
        cv::Point2f turned[4];
        for (int k = 0; k < 4; ++k) {
            turned[k] = b[(k + turn) % 4];
        }
        const double error = meanCornerPx(a, turned);
        best = best < 0.0 ? error : std::min(best, error);
    }
    return best;
}

int sample = 0;  // setInOrderSample

// The pictures in `light`, made with the accuracy table's seeds and counts
// (tracking_bench.cpp), so that the figures compare with its rows.
const std::vector<BenchFrame>& roomPictures(DeskLight light) {
    static std::vector<BenchFrame> sets[kDeskLightCount];
    std::vector<BenchFrame>& set = sets[static_cast<int>(light)];
    if (set.empty()) {
        const uint64_t offset = 1000003ull * static_cast<uint64_t>(sample);
        set = light == DeskLight::Normal
                  ? makeBenchFrames(240, 20261215 + offset)
                  : makeBenchFrames(120, 7000 + static_cast<int>(light) + offset, light);
    }
    return set;
}

// Argument: the room light (DeskLight). One iteration tracks the whole set
// in order on a new tracker.
void BM_MarkerTrackerInOrder(benchmark::State& state) {
    const DeskLight light = static_cast<DeskLight>(state.range(0));
    const std::vector<BenchFrame>& pictures = roomPictures(light);
    state.SetLabel(deskLightName(light));
    int cards = 0, found = 0, wrong = 0, renamed = 0;
    std::vector<double> times;
    for (auto _ : state) {
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(gameCardEntries());
        cards = found = wrong = renamed = 0;
        times.clear();
        for (const BenchFrame& f : pictures) {
            const auto start = std::chrono::steady_clock::now();
            tracker.processFrame(f.stored);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            cards += static_cast<int>(f.markers.size());
            for (const TrackedMarker& m : tracker.trackedMarkers()) {
                bool right = false, onAnother = false;
                for (const MarkerTruth& t : f.markers) {
                    right =
                        right || (t.code == m.code && meanCornerPx(t.corners, m.corners) <= 2.0);
                    onAnother = onAnother || (t.code != m.code &&
                                              meanCornerAnyTurnPx(t.corners, m.corners) <= 2.0);
                }
                found += right;
                wrong += !right;
                renamed += onAnother;
            }
        }
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["found_pct"] = 100.0 * found / std::max(1, cards);
    state.counters["wrong"] = wrong;
    state.counters["renamed"] = renamed;
}

BENCHMARK(BM_MarkerTrackerInOrder)
    ->DenseRange(0, kDeskLightCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

void setInOrderSample(int k) {
    sample = k;
}

}  // namespace bench
}  // namespace quorvex
