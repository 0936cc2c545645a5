// Marker tracker against OpenCV's ArUco detector on the same rendered desk
// frames, on one thread: detection rate and corner error against the rendered
// truth (printed as a table first), then the time per frame of each detector
// (Google Benchmark; the median_ms counter is the median frame time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "aruco_reader.h"
#include "bench_scenes.h"
#include "tracking/desk_light.h"
#include "tracking/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace bench {
namespace {

constexpr int kFrames = 240;

// QUORVEX_BENCH_SAMPLE=K (a whole number, default 0) moves every seed of the
// accuracy table to another sample of scenes of the same kinds and sizes, to
// see how much its figures owe to one sample. The timed runs keep sample 0.
uint64_t sampleSeedOffset() {
    const char* sample = std::getenv("QUORVEX_BENCH_SAMPLE");
    return sample == nullptr ? 0 : 1000003ull * std::strtoull(sample, nullptr, 10);
}

const std::vector<BenchFrame>& benchFrames() {
    static const std::vector<BenchFrame> frames = makeBenchFrames(kFrames, 20261215);
    return frames;
}

}  // namespace

// The game's marker file, written once to the temporary folder (removed at
// exit). The name carries the process id: two bench runs at once must not
// remove each other's file.
std::string configPath() {
    static const std::string path = [] {
        std::string p =
            (std::filesystem::temp_directory_path() /
             ("quorvex-bench-marker-" + std::to_string(static_cast<long>(getpid())) + ".cfg"))
                .string();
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
    // `ours`: the row whose time is compared with this one's.
    void print(const char* kind, const char* name, const Score* ours) const {
        std::printf("| %-6s | %-15s | %6.2f %% | %5d | %7.3f px | %5.2f ms |", kind, name,
                    100.0 * found / std::max(1, markers), wrong, errorSum / std::max(1, found),
                    median(times));
        if (ours != nullptr) {
            std::printf(" %5.2f |\n", median(ours->times) / std::max(1e-9, median(times)));
        } else {
            std::printf("       |\n");
        }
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

struct Detectors {
    MarkerTracker tracker;
    ArucoReader plain{false}, subPixel{true};
    cv::Mat upright;
    Detectors() { tracker.readMarkerConfig(configPath()); }
};

// One row per detector for the frames of one scene kind.
void scoreKind(const char* kind, const std::vector<BenchFrame>& frames) {
    Detectors d;
    Score ours, arucoPlain, arucoSub;
    for (const BenchFrame& f : frames) {
        auto start = std::chrono::steady_clock::now();
        d.tracker.processFrame(f.stored);
        ours.add(f, trackerResults(d.tracker), msSince(start));
        // QUORVEX_BENCH_MISSES=1 lists the markers the tracker missed.
        if (std::getenv("QUORVEX_BENCH_MISSES")) {
            for (const MarkerTruth& t : f.markers) {
                if (!d.tracker.isTracked(t.code)) {
                    cv::Rect box =
                        cv::boundingRect(std::vector<cv::Point2f>(t.corners, t.corners + 4));
                    std::fprintf(stderr, "%s: missed %d in frame %d: box %dx%d\n", kind, t.code,
                                 static_cast<int>(&f - frames.data()), box.width, box.height);
                }
            }
        }
        cv::flip(f.stored, d.upright, 0);
        start = std::chrono::steady_clock::now();
        d.plain.detect(d.upright);
        arucoPlain.add(f, d.plain.results(f.stored.rows), msSince(start));
        start = std::chrono::steady_clock::now();
        d.subPixel.detect(d.upright);
        arucoSub.add(f, d.subPixel.results(f.stored.rows), msSince(start));
    }
    ours.print(kind, "Quorvex", nullptr);
    arucoPlain.print(kind, "ArUco", &ours);
    arucoSub.print(kind, "ArUco subpixel", &ours);
    std::fflush(stdout);
}

// Share of the frames of a desk video in which each card is found (when
// wholly in the picture), and frames in which a visible button card is lost:
// each such frame would fire its flipper in the game.
void videoTable(const std::vector<BenchFrame>& frames) {
    Detectors d;
    int visible[6] = {}, oursFound[6] = {}, arucoFound[6] = {};
    int oursButtonLost = 0, arucoButtonLost = 0;
    for (const BenchFrame& f : frames) {
        d.tracker.processFrame(f.stored);
        cv::flip(f.stored, d.upright, 0);
        d.plain.detect(d.upright);
        const std::vector<Found> aruco = d.plain.results(f.stored.rows);
        bool oursLost = false, arucoLost = false;
        for (const MarkerTruth& t : f.markers) {
            const int k =
                static_cast<int>(std::find(std::begin(kGameCodes), std::end(kGameCodes), t.code) -
                                 std::begin(kGameCodes));
            ++visible[k];
            const bool ours = d.tracker.isTracked(t.code);
            const bool theirs = std::any_of(aruco.begin(), aruco.end(),
                                            [&](const Found& a) { return a.code == t.code; });
            oursFound[k] += ours;
            arucoFound[k] += theirs;
            const bool button = t.code == 46030 || t.code == 36351;
            oursLost = oursLost || (button && !ours);
            arucoLost = arucoLost || (button && !theirs);
        }
        oursButtonLost += oursLost;
        arucoButtonLost += arucoLost;
    }
    std::printf(
        "\ndesk video, %zu frames: share of frames in which each card (when in view) is found\n",
        frames.size());
    std::printf(
        "| card  | in view | Quorvex  | ArUco    |\n|-------|---------|----------|----------|\n");
    for (int k = 0; k < 6; ++k) {
        std::printf("| %5d | %7d | %6.2f %% | %6.2f %% |\n", kGameCodes[k], visible[k],
                    100.0 * oursFound[k] / std::max(1, visible[k]),
                    100.0 * arucoFound[k] / std::max(1, visible[k]));
    }
    std::printf("frames with a visible button card lost: Quorvex %d, ArUco %d\n\n", oursButtonLost,
                arucoButtonLost);
    std::fflush(stdout);
}

void accuracyTable() {
    std::printf("640 x 480 frames, one thread; time ratio = Quorvex median / ArUco median\n");
    std::printf(
        "| scene  | detector        | detected | wrong | corner err | median   | ratio |\n");
    std::printf(
        "|--------|-----------------|----------|-------|------------|----------|-------|\n");
    const uint64_t offset = sampleSeedOffset();
    if (offset != 0) {
        std::printf("scene sample %s\n", std::getenv("QUORVEX_BENCH_SAMPLE"));
    }
    scoreKind("normal", offset == 0 ? benchFrames() : makeBenchFrames(kFrames, 20261215 + offset));
    const DeskLight lights[] = {DeskLight::Dim, DeskLight::Bright, DeskLight::Lamp,
                                DeskLight::Shadow};
    for (DeskLight light : lights) {
        scoreKind(deskLightName(light),
                  makeBenchFrames(kFrames / 2, 7000 + static_cast<int>(light) + offset, light));
    }
    scoreKind("far", makeFarFrames(kFrames / 2, 8000 + offset));
    scoreKind("empty", makeEmptyFrames(kFrames / 2, 9000 + offset));
    videoTable(makeDeskVideo(300, 10000 + offset));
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
    // QUORVEX_BENCH_TABLE=0 skips the table (for profiling the timed runs).
    const char* table = std::getenv("QUORVEX_BENCH_TABLE");
    if (table == nullptr || std::string(table) != "0") {
        quorvex::bench::accuracyTable();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(quorvex::bench::configPath().c_str());
    return 0;
}
