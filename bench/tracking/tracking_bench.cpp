// Marker tracker against OpenCV's ArUco detector on the same rendered desk
// frames, on one thread: detection rate and corner error against the rendered
// truth (printed as a table first), then the time per frame of each detector
// (Google Benchmark; the median_ms counter is the median frame time).
//
// Its own options (Google Benchmark's --benchmark_* are handed on):
//   --sample K        another sample of scenes for the accuracy tables and the
//                     room pictures tracked in order (default 0)
//   --list_misses     list the cards the tracker missed, on standard error
//   --tables all|videos|none
//                     every accuracy table (default), the desk videos' only, or
//                     none (for profiling the timed runs)
//   --dump DIR        write the first desk video of each kind to DIR as pictures
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <type_traits>

#include "aruco_reader.h"
#include "bench_scenes.h"
#include "bench_sequences.h"
#include "benchmark_run.h"
#include "cards/marker_list.h"
#include "in_order_bench.h"
#include "sources/desk_light.h"
#include "sources/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex {
namespace bench {
namespace {

constexpr int kFrames = 240;

// What the accuracy tables show, as the command line asks.
struct TableChoices {
    // --sample K moves every seed of the accuracy tables to another sample of
    // scenes of the same kinds and sizes, to see how much their figures owe
    // to one sample. The timed runs keep sample 0.
    int sample = 0;
    bool listMisses = false;  // --list_misses
    std::string dumpFolder;   // --dump DIR; empty: nothing written
};

uint64_t sampleSeedOffset(const TableChoices& choices) {
    return 1000003ull * static_cast<uint64_t>(choices.sample);
}

const std::vector<BenchFrame>& benchFrames() {
    static const std::vector<BenchFrame> frames = makeBenchFrames(kFrames, 20261215);
    return frames;
}

}  // namespace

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
    Detectors() {
        tracker.setFollowedCode(kTableMarkerCode);
        tracker.setMarkerConfig(gameCardEntries());
    }
};

// One row per detector for the frames of one scene kind.
void scoreKind(const char* kind, const std::vector<BenchFrame>& frames, bool listMisses) {
    Detectors d;
    auto tracker = std::make_unique<MarkerTracker>();
    tracker->setFollowedCode(kTableMarkerCode);
    tracker->setMarkerConfig(gameCardEntries());
    Score ours, arucoPlain, arucoSub;
    for (const BenchFrame& f : frames) {
        // Each picture on its own, as if nothing had been seen before.
        tracker->forgetHistory();
        auto start = std::chrono::steady_clock::now();
        tracker->processFrame(f.stored);
        ours.add(f, trackerResults(*tracker), msSince(start));
        if (listMisses) {
            for (const MarkerTruth& t : f.markers) {
                if (!tracker->isTracked(t.code)) {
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
            const bool button = t.code == kLeftButtonCode || t.code == kRightButtonCode;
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

// Largest distance of the four corners.
double worstCorner(const cv::Point2f a[4], const cv::Point2f b[4]) {
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
        worst = std::max(worst, static_cast<double>(cv::norm(a[k] - b[k])));
    }
    return worst;
}

// A table card not shown this long after it left the desk is gone for good
// (a third of a second at 30 frames per second).
constexpr int kLateFrames = 10;

// What one detector made of the frames of one kind of desk video.
struct SequenceScore {
    int tableFrames = 0, tableWithin = 0;      // table card on the desk and in view
    int coveredFrames = 0, coveredWithin = 0;  // ... and partly under the hand
    int tableOff = 0;                          // table shown more than 10 px off
    int late = 0;                  // table shown more than kLateFrames after its card left
    int covered = 0, pressed = 0;  // button cards half under the hand, and those not found
    int falsePresses = 0;          // button cards clear of the hand but not found
    int wrong = 0;                 // cards found more than 10 px off their card
    int followed = 0;              // table frames the tracker followed
    std::vector<double> times;

    void add(const SequenceFrame& s, const std::vector<Found>& results, double ms) {
        times.push_back(ms);
        const BenchFrame& f = s.frame;
        const Found* table = nullptr;
        for (const Found& r : results) {
            auto truth = std::find_if(f.markers.begin(), f.markers.end(),
                                      [&](const MarkerTruth& t) { return t.code == r.code; });
            if (r.code == kTableMarkerCode) {
                table = &r;
            }
            // A card cut by the picture's edge has no truth to judge by; a
            // table shown with its card gone counts as late (below).
            if (truth != f.markers.end() && worstCorner(truth->corners, r.corners) > 10.0) {
                ++wrong;
            }
        }
        auto tableTruth =
            std::find_if(f.markers.begin(), f.markers.end(),
                         [](const MarkerTruth& t) { return t.code == kTableMarkerCode; });
        if (tableTruth != f.markers.end()) {
            const bool within =
                table != nullptr && worstCorner(tableTruth->corners, table->corners) <= 3.0;
            ++tableFrames;
            tableWithin += within;
            if (s.tableCovered > 0.0) {
                ++coveredFrames;
                coveredWithin += within;
            }
            tableOff += table != nullptr && worstCorner(tableTruth->corners, table->corners) > 10.0;
        }
        late += table != nullptr && s.framesSinceTableLeft > kLateFrames;
        const int buttons[2] = {kLeftButtonCode, kRightButtonCode};
        for (int b = 0; b < 2; ++b) {
            const bool inView =
                std::any_of(f.markers.begin(), f.markers.end(),
                            [&](const MarkerTruth& t) { return t.code == buttons[b]; });
            const bool found = std::any_of(results.begin(), results.end(),
                                           [&](const Found& r) { return r.code == buttons[b]; });
            if (inView && s.buttonCovered[b] >= 0.5) {
                ++covered;
                pressed += !found;
            } else if (inView && s.buttonCovered[b] == 0.0 && !found) {
                ++falsePresses;
            }
        }
    }
    void print(const char* kind, const char* name, bool showFollowed) const {
        std::printf(
            "| %-11s | %-7s | %5d | %6.2f %% | %5d | %6.2f %% | %4d | %4d | %3d / %-3d | %4d | "
            "%4d | %5.2f ms |",
            kind, name, tableFrames, 100.0 * tableWithin / std::max(1, tableFrames), coveredFrames,
            100.0 * coveredWithin / std::max(1, coveredFrames), tableOff, late, pressed, covered,
            falsePresses, wrong, median(times));
        if (showFollowed) {
            std::printf(" %5d |\n", followed);
        } else {
            std::printf("       |\n");
        }
    }
};

// Writes a video into `folder` as upright PNG pictures, to look at;
// nothing for an empty folder.
void dumpSequence(const Sequence& seq, SequenceKind kind, const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    const std::string prefix = folder + "/" + std::to_string(static_cast<int>(kind)) + "-";
    cv::Mat upright;
    for (size_t k = 0; k < seq.size(); ++k) {
        cv::flip(seq[k].frame.stored, upright, 0);
        cv::imwrite(prefix + std::to_string(k) + ".png", upright);
    }
}

// The desk videos, each tracked in order on one tracker (the tracker may
// follow the table card from the last frame); ArUco beside it on the same
// frames.
void sequenceTable(const TableChoices& choices) {
    const uint64_t offset = sampleSeedOffset(choices);
    std::printf(
        "desk videos: camera drifting 45 to 60 cm away with short shakes, tracked in order\n"
        "table: frames with the table card on the desk and in view; within 3: all four corners\n"
        "within 3 px; cov.: those with part of its black square under the hand; late: a table\n"
        "shown more than %d frames after its card left; presses: button cards half or more\n"
        "under the hand not found / such cards; false: button cards clear of the hand not\n"
        "found; wrong: cards found more than 10 px off; followed: table frames followed\n",
        kLateFrames);
    std::printf(
        "| kind        | by      | table | within 3 | cov.  | cov. in 3 | >10px | late | "
        "presses  | false | wrong | median   | followed |\n");
    std::printf(
        "|-------------|---------|-------|----------|-------|-----------|-------|------|"
        "-----------|-------|-------|----------|----------|\n");
    struct KindRun {
        SequenceKind kind;
        int count;
    };
    const KindRun kinds[] = {{SequenceKind::HandQuarter, 4},
                             {SequenceKind::HandHalf, 4},
                             {SequenceKind::MotionBlur, 3},
                             {SequenceKind::TableAway, 3}};
    constexpr int kSequenceFrames = 90;  // three seconds
    for (const KindRun& run : kinds) {
        const std::vector<Sequence> sequences =
            makeSequences(run.kind, run.count, kSequenceFrames,
                          11000 + 100 * static_cast<int>(run.kind) + offset);
        dumpSequence(sequences.front(), run.kind, choices.dumpFolder);
        SequenceScore ours, aruco;
        ArucoReader reader(false);
        cv::Mat upright;
        for (const Sequence& seq : sequences) {
            MarkerTracker tracker;  // a new video: nothing seen before
            tracker.setFollowedCode(kTableMarkerCode);
            tracker.setMarkerConfig(gameCardEntries());
            for (const SequenceFrame& s : seq) {
                auto start = std::chrono::steady_clock::now();
                tracker.processFrame(s.frame.stored);
                ours.add(s, trackerResults(tracker), msSince(start));
                for (const TrackedMarker& m : tracker.trackedMarkers()) {
                    ours.followed += m.code == kTableMarkerCode && m.followed;
                }
                cv::flip(s.frame.stored, upright, 0);
                start = std::chrono::steady_clock::now();
                reader.detect(upright);
                aruco.add(s, reader.results(s.frame.stored.rows), msSince(start));
            }
        }
        ours.print(sequenceKindName(run.kind), "Quorvex", true);
        aruco.print(sequenceKindName(run.kind), "ArUco", false);
        std::fflush(stdout);
    }
    std::printf("\n");
}

void accuracyTable(const TableChoices& choices) {
    std::printf("640 x 480 frames, one thread; time ratio = Quorvex median / ArUco median\n");
    std::printf(
        "| scene  | detector        | detected | wrong | corner err | median   | ratio |\n");
    std::printf(
        "|--------|-----------------|----------|-------|------------|----------|-------|\n");
    const uint64_t offset = sampleSeedOffset(choices);
    if (offset != 0) {
        std::printf("scene sample %d\n", choices.sample);
    }
    const bool misses = choices.listMisses;
    scoreKind("normal", offset == 0 ? benchFrames() : makeBenchFrames(kFrames, 20261215 + offset),
              misses);
    const DeskLight lights[] = {DeskLight::Dim, DeskLight::Bright, DeskLight::Lamp,
                                DeskLight::Shadow};
    for (DeskLight light : lights) {
        scoreKind(deskLightName(light),
                  makeBenchFrames(kFrames / 2, 7000 + static_cast<int>(light) + offset, light),
                  misses);
    }
    scoreKind("far", makeFarFrames(kFrames / 2, 8000 + offset), misses);
    scoreKind("empty", makeEmptyFrames(kFrames / 2, 9000 + offset), misses);
    videoTable(makeDeskVideo(300, 10000 + offset));
    sequenceTable(choices);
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
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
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
    using namespace quorvex;
    constexpr int kMaxSample = 1000000;
    bench::TableChoices choices;
    std::string tables = "all";
    cli::CommandLine line(cli::Wording::TakesNot);
    line.value("--sample", "a number from 0 to 1000000", [&choices](const std::string& text) {
        return cli::readCount(text, 0, kMaxSample, choices.sample);
    });
    line.flag("--list_misses", choices.listMisses);
    line.value("--tables", "all, videos or none", [&tables](const std::string& text) {
        tables = text;
        return text == "all" || text == "videos" || text == "none";
    });
    line.value("--dump", "a folder", cli::someText(choices.dumpFolder));
    std::vector<std::string> rest;
    if (!bench::readBenchOptions(line, argc, argv, rest)) {
        return 1;
    }
    cv::setNumThreads(1);
    bench::setInOrderSample(choices.sample);
    if (!bench::arucoReadsOurMarkers()) {
        return 1;
    }
    if (tables == "videos") {
        bench::sequenceTable(choices);
    } else if (tables == "all") {
        bench::accuracyTable(choices);
    }
    return bench::runBenchmarks(argv[0], rest);
}
