// Marker tracker against OpenCV's ArUco detector on the same rendered desk
// frames, on one thread: detection rate and corner error against the rendered
// truth (printed as a table first), then the time per frame of each detector
// (Google Benchmark; the median_ms counter is the median frame time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "aruco_reader.h"
#include "bench_scenes.h"
#include "tracking/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace bench {
namespace {

constexpr int kFrames = 240;

// Hands the tracker a prepared frame without copying it.
const std::vector<BenchFrame>& benchFrames() {
    static const std::vector<BenchFrame> frames = makeBenchFrames(kFrames, 20261215);
    return frames;
}

}  // namespace

// The game's marker file, written once to the temporary folder (removed at exit).
std::string configPath() {
    static const std::string path = [] {
        std::string p =
            (std::filesystem::temp_directory_path() / "quorvex-bench-marker.cfg").string();
        std::ofstream out(p);
        out << "66#0.08\n9dd0#0.05\n6066#0.05\n3bb8#0.05\nb3ce#0.05\n8dff#0.05\n";
        return p;
    }();
    return path;
}

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Mean distance of the four corners.
double cornerError(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        sum += cv::norm(a[k] - b[k]);
    }
    return sum / 4.0;
}

struct Score {
    int markers = 0, found = 0, wrong = 0;
    double errorSum = 0.0;
    std::vector<double> times, sixTimes;
    void add(const BenchFrame& f, const std::vector<Found>& results, double ms) {
        times.push_back(ms);
        if (f.markers.size() == 6) {
            sixTimes.push_back(ms);
        }
        markers += static_cast<int>(f.markers.size());
        for (const Found& r : results) {
            auto truth = std::find_if(f.markers.begin(), f.markers.end(),
                                      [&](const MarkerTruth& t) { return t.code == r.code; });
            // A detection counts when its code is there and its corners are
            // within 2 pixels on average; anything else is a wrong detection.
            if (truth == f.markers.end() || cornerError(truth->corners, r.corners) > 2.0) {
                ++wrong;
            } else {
                ++found;
                errorSum += cornerError(truth->corners, r.corners);
            }
        }
    }
    void print(const char* name) const {
        std::printf("| %-22s | %6.2f %% | %5d | %8.3f px | %8.3f ms | %8.3f ms |\n", name,
                    100.0 * found / std::max(1, markers), wrong, errorSum / std::max(1, found),
                    median(times), median(sixTimes));
    }
};

std::vector<Found> trackerResults(const MarkerTracker& tracker) {
    std::vector<Found> out;
    for (const TrackedMarker& m : tracker.trackedMarkers()) {
        Found f;
        f.code = m.code;
        std::copy(m.corners, m.corners + 4, f.corners);
        out.push_back(f);
    }
    return out;
}

// ArUco must read our printed markers with our corner order before any
// comparison means something.
bool arucoReadsOurMarkers() {
    cv::Mat stored(480, 640, CV_8UC3, cv::Scalar::all(255));
    bool ok = true;
    for (int code : kGameCodes) {
        stored.setTo(cv::Scalar::all(255));
        cv::Point2f truth[4];
        renderMarker(stored, code, gameEdge(code), viewPose(0.01f, 0.0f, 0.4f, 0.3f, 0.3f, 0.5f),
                     truth);
        cv::Mat upright;
        cv::flip(stored, upright, 0);
        ArucoReader aruco(false);
        aruco.detect(upright);
        std::vector<Found> found = aruco.results(stored.rows);
        if (found.size() != 1 || found[0].code != code ||
            cornerError(found[0].corners, truth) > 1.0) {
            std::fprintf(stderr, "ArUco does not read the rendered marker %d\n", code);
            ok = false;
        }
    }
    return ok;
}

void accuracyTable() {
    const std::vector<BenchFrame>& frames = benchFrames();
    MarkerTracker tracker;
    tracker.readMarkerConfig(configPath());
    ArucoReader plain(false), subPixel(true);
    Score ours, arucoPlain, arucoSub;
    cv::Mat upright;
    for (const BenchFrame& f : frames) {
        auto start = std::chrono::steady_clock::now();
        tracker.processFrame(f.stored);
        ours.add(f, trackerResults(tracker), msSince(start));
        // QUORVEX_BENCH_MISSES=1 lists the markers the tracker missed.
        if (std::getenv("QUORVEX_BENCH_MISSES")) {
            for (const MarkerTruth& t : f.markers) {
                if (!tracker.isTracked(t.code)) {
                    cv::Rect box =
                        cv::boundingRect(std::vector<cv::Point2f>(t.corners, t.corners + 4));
                    std::fprintf(stderr, "missed %d in frame %d: box %dx%d\n", t.code,
                                 static_cast<int>(&f - frames.data()), box.width, box.height);
                }
            }
        }
        cv::flip(f.stored, upright, 0);
        start = std::chrono::steady_clock::now();
        plain.detect(upright);
        arucoPlain.add(f, plain.results(f.stored.rows), msSince(start));
        start = std::chrono::steady_clock::now();
        subPixel.detect(upright);
        arucoSub.add(f, subPixel.results(f.stored.rows), msSince(start));
    }
    std::printf("%d frames 640 x 480, %d markers, one thread\n", kFrames, ours.markers);
    std::printf(
        "| detector               | detected | wrong | corner err  | median     | median (6) |\n");
    std::printf(
        "|------------------------|----------|-------|-------------|------------|------------|\n");
    ours.print("Quorvex MarkerTracker");
    arucoPlain.print("ArUco (no refinement)");
    arucoSub.print("ArUco (subpixel)");
    std::fflush(stdout);
}

// Frames with `markers` markers, or all frames for 0.
std::vector<const BenchFrame*> select(int markers) {
    std::vector<const BenchFrame*> out;
    for (const BenchFrame& f : benchFrames()) {
        if (markers == 0 || static_cast<int>(f.markers.size()) == markers) {
            out.push_back(&f);
        }
    }
    return out;
}

void BM_MarkerTracker(benchmark::State& state) {
    const std::vector<const BenchFrame*> frames = select(static_cast<int>(state.range(0)));
    MarkerTracker tracker;
    tracker.readMarkerConfig(configPath());
    std::vector<double> times;
    size_t i = 0;
    for (auto _ : state) {
        const cv::Mat& frame = frames[i++ % frames.size()]->stored;
        auto start = std::chrono::steady_clock::now();
        tracker.processFrame(frame);
        times.push_back(msSince(start));
        benchmark::DoNotOptimize(tracker.trackedCount());
    }
    state.counters["median_ms"] = median(times);
}

void BM_Aruco(benchmark::State& state) {
    const std::vector<const BenchFrame*> frames = select(static_cast<int>(state.range(0)));
    ArucoReader aruco(state.range(1) != 0);
    // Flipped ahead, as a camera delivering top row first would give them.
    std::vector<cv::Mat> upright(frames.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        cv::flip(frames[k]->stored, upright[k], 0);
    }
    std::vector<double> times;
    size_t i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        aruco.detect(upright[i++ % upright.size()]);
        times.push_back(msSince(start));
    }
    state.counters["median_ms"] = median(times);
}

// Argument: markers per frame (0 = all frames); ArUco's second: subpixel.
BENCHMARK(BM_MarkerTracker)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Aruco)->Args({0, 0})->Args({6, 0})->Args({0, 1})->Args({6, 1})->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace bench
}  // namespace quorvex

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    if (!quorvex::bench::arucoReadsOurMarkers()) {
        return 1;
    }
    quorvex::bench::accuracyTable();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(quorvex::bench::configPath().c_str());
    return 0;
}
