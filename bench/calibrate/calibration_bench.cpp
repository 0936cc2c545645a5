// The focal length that quorvex-calibrate finds on rendered desk views from
// cameras of 450, 520 and 700 px, by where the cards' corners come from:
// exact corners with 0.15 px of noise, the game's tracker, and OpenCV's ArUco
// detector with and without its sub-pixel corner refinement. Then the time
// of one calibration. `--accuracy_only` prints the table alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "aruco_reader.h"
#include "desk_views.h"
#include "tracking/image_source.h"
#include "tracking/marker_renderer.h"
#include "tracking/marker_tracker.h"

namespace quorvex::bench {
namespace {

using calibrate::CardView;
using calibrate::PictureCards;

constexpr double kCornerNoisePx = 0.15;
constexpr double kBlurSigmaPx = 0.7;  // a webcam's slight softness
constexpr double kGreyNoise = 2.0;    // grey levels

struct DeskFrame {
    cv::Mat stored;      // bottom row first
    PictureCards truth;  // exact corners of the cards whole in view
};

std::vector<DeskFrame> deskFrames(float focalPx) {
    CameraModel camera;
    camera.focalPx = focalPx;
    cv::RNG rng(11);
    std::vector<DeskFrame> frames;
    for (const testing::CameraPlacement& p : testing::filmingPlacements()) {
        DeskFrame f;
        f.stored = testing::renderDeskView(testing::handLaidCards(), p, camera, &f.truth);
        blurFrame(f.stored, kBlurSigmaPx);
        addNoise(f.stored, kGreyNoise, rng);
        frames.push_back(f);
    }
    return frames;
}

PictureCards noisyTruth(const DeskFrame& frame, cv::RNG& rng) {
    PictureCards cards = frame.truth;
    for (CardView& c : cards) {
        for (cv::Point2f& p : c.corners) {
            p += cv::Point2f(static_cast<float>(rng.gaussian(kCornerNoisePx)),
                             static_cast<float>(rng.gaussian(kCornerNoisePx)));
        }
    }
    return cards;
}

PictureCards trackerCards(MarkerTracker& tracker, const DeskFrame& frame) {
    tracker.processFrame(frame.stored);
    PictureCards cards;
    for (const TrackedMarker& m : tracker.trackedMarkers()) {
        CardView view;
        std::copy(m.corners, m.corners + 4, view.corners);
        view.edgeLength = gameEdge(m.code);
        cards.push_back(view);
    }
    return cards;
}

PictureCards arucoCards(ArucoReader& aruco, const DeskFrame& frame) {
    cv::Mat upright;
    cv::flip(frame.stored, upright, 0);
    aruco.detect(upright);
    PictureCards cards;
    for (const Found& f : aruco.results(frame.stored.rows)) {
        CardView view;
        std::copy(f.corners, f.corners + 4, view.corners);
        view.edgeLength = gameEdge(f.code);
        cards.push_back(view);
    }
    return cards;
}

void configure(MarkerTracker& tracker) {
    char file[] = "/tmp/quorvex-calibration-bench-XXXXXX";
    const int fd = mkstemp(file);
    FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (out == nullptr) {
        throw std::runtime_error("cannot write a marker file in /tmp");
    }
    for (int code : kGameCodes) {
        std::fprintf(out, "%x # %.3f\n", code, gameEdge(code));
    }
    std::fclose(out);
    tracker.readMarkerConfig(file);
    std::remove(file);
}

// Mean distance of the found corners from the true ones, over the cards
// found in both (matched by their centre).
double meanCornerError(const std::vector<DeskFrame>& frames,
                       const std::vector<PictureCards>& found) {
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        for (const CardView& t : frames[i].truth) {
            const cv::Point2f tc =
                0.25f * (t.corners[0] + t.corners[1] + t.corners[2] + t.corners[3]);
            for (const CardView& f : found[i]) {
                const cv::Point2f fc =
                    0.25f * (f.corners[0] + f.corners[1] + f.corners[2] + f.corners[3]);
                if (cv::norm(fc - tc) < 3.0) {
                    for (int k = 0; k < 4; ++k) {
                        sum += cv::norm(f.corners[k] - t.corners[k]);
                        ++n;
                    }
                }
            }
        }
    }
    return n > 0 ? sum / n : NAN;
}

void printAccuracyTable() {
    std::printf("%-34s %8s %10s %8s %7s %9s %12s\n", "corners from", "true px", "found px", "error",
                "cards", "rms px", "corner err px");
    const float focals[] = {450.0f, 520.0f, 700.0f};
    for (float focal : focals) {
        const std::vector<DeskFrame> frames = deskFrames(focal);
        MarkerTracker tracker;
        configure(tracker);
        ArucoReader plain(false), subPixel(true);
        cv::RNG rng(5);
        const std::pair<const char*, std::function<PictureCards(const DeskFrame&)>> sources[] = {
            {"exact + 0.15 px noise", [&](const DeskFrame& f) { return noisyTruth(f, rng); }},
            {"our tracker", [&](const DeskFrame& f) { return trackerCards(tracker, f); }},
            {"ArUco", [&](const DeskFrame& f) { return arucoCards(plain, f); }},
            {"ArUco, CORNER_REFINE_SUBPIX",
             [&](const DeskFrame& f) { return arucoCards(subPixel, f); }},
        };
        for (const auto& [name, read] : sources) {
            std::vector<PictureCards> pictures;
            for (const DeskFrame& f : frames) {
                pictures.push_back(read(f));
            }
            const calibrate::Calibration c = calibrate::calibrateFocal(pictures, {640, 480});
            std::printf(
                "%-34s %8.0f %10.1f %+7.2f%% %7d %9.3f %12.3f  %s\n", name, focal, c.focalPx,
                100.0 * (c.focalPx - focal) / focal, c.cards, c.rmsPx,
                meanCornerError(frames, pictures),
                c.outcome == calibrate::Outcome::Calibrated ? "" : calibrate::describe(c).c_str());
        }
    }
}

// One calibration of the tracker's cards from the twelve views at 520 px.
void BM_CalibrateFocal(benchmark::State& state) {
    const std::vector<DeskFrame> frames = deskFrames(520.0f);
    MarkerTracker tracker;
    configure(tracker);
    std::vector<PictureCards> pictures;
    for (const DeskFrame& f : frames) {
        pictures.push_back(trackerCards(tracker, f));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(calibrate::calibrateFocal(pictures, {640, 480}));
    }
}
BENCHMARK(BM_CalibrateFocal)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::bench

int main(int argc, char** argv) {
    bool accuracyOnly = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--accuracy_only") == 0) {
            accuracyOnly = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    quorvex::bench::printAccuracyTable();
    if (accuracyOnly) {
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
