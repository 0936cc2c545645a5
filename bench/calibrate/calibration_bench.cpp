// The focal length that quorvex-calibrate finds on rendered desk views from
// cameras of 450, 520 and 700 px, by where the cards' corners come from:
// exact corners with 0.15 px of noise, the game's tracker, and OpenCV's ArUco
// detector with and without its sub-pixel corner refinement. Then sets of
// views of cameras from 400 to 1000 px with cards 30 to 80 px across, each
// calibrated by quorvex-calibrate and by cv::calibrateCamera on the same
// corners (principal point fixed, no distortion, square pixels): the error,
// the reported standard deviation, whether the truth lies within two of them,
// and the time of each. Then the lens tables (lens_table.h). Then the time
// of one calibration, and of straightening one picture through a lens.
//
// `--accuracy_only` prints the tables alone, `--lens_only` the lens tables
// alone; `--sets K` calibrates K sets
// per camera and card size (default 1: the default run stays short, most of
// it is cv::calibrateCamera's time); `--no_opencv` leaves cv::calibrateCamera
// out (for many sets).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "aruco_reader.h"
#include "benchmark_run.h"
#include "calibration/desk_views.h"
#include "calibration/joint_fit.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "lens_table.h"
#include "sources/image_source.h"
#include "sources/lens_pictures.h"
#include "sources/marker_renderer.h"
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
    for (const calibrate::CameraPlacement& p : calibrate::filmingPlacements()) {
        DeskFrame f;
        f.stored = calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, &f.truth);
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
    tracker.setMarkerConfig(gameCardEntries());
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
    std::printf("%-34s %8s %10s %8s %7s %7s %9s %12s\n", "corners from", "true px", "found px",
                "error", "sd", "cards", "rms px", "corner err px");
    const float focals[] = {450.0f, 520.0f, 700.0f};
    for (float focal : focals) {
        const std::vector<DeskFrame> frames = deskFrames(focal);
        MarkerTracker tracker;
        tracker.setFollowedCode(kTableMarkerCode);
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
                "%-34s %8.0f %10.1f %+7.2f%% %6.2f%% %7d %9.3f %12.3f  %s\n", name, focal,
                c.focalPx, 100.0 * (c.focalPx - focal) / focal, 100.0 * c.focalSdPx / focal,
                c.cards, c.rmsPx, meanCornerError(frames, pictures),
                c.outcome == calibrate::Outcome::Calibrated ? "" : calibrate::describe(c).c_str());
        }
    }
}

// A set of views: the filming placements, each turned, raised and rolled a
// little by the set's own seed, from the distance at which a 5 cm card is
// about cardPx across.
std::vector<calibrate::CameraPlacement> setPlacements(float focalPx, float cardPx, int seed) {
    constexpr double kCardEdgeM = 0.05;
    cv::RNG rng(static_cast<uint64_t>(1000 + seed));
    const float distance = static_cast<float>(focalPx * kCardEdgeM / cardPx);
    std::vector<calibrate::CameraPlacement> placements;
    for (calibrate::CameraPlacement p : calibrate::filmingPlacements()) {
        // The placements' distances vary about 0.52 m; keep that spread.
        p.distance *= distance / 0.52f;
        p.azimuthDegrees += static_cast<float>(rng.uniform(-10.0, 10.0));
        p.elevationDegrees += static_cast<float>(rng.uniform(-5.0, 5.0));
        p.rollDegrees += static_cast<float>(rng.uniform(-5.0, 5.0));
        placements.push_back(p);
    }
    return placements;
}

struct Timed {
    double focalPx = 0.0;
    double ms = 0.0;
};

// cv::calibrateCamera on the same corners, the game's camera model: principal
// point at the centre, no distortion, square pixels, from the same start.
Timed openCvFocal(const std::vector<PictureCards>& pictures, cv::Size size, double startPx) {
    std::vector<std::vector<cv::Point3f>> object;
    std::vector<std::vector<cv::Point2f>> image;
    for (const PictureCards& cards : pictures) {
        calibrate::appendOpenCvViews(cards, object, image);
    }
    cv::Mat camera = (cv::Mat_<double>(3, 3) << startPx, 0, 0.5 * size.width, 0, startPx,
                      0.5 * size.height, 0, 0, 1);
    cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
    std::vector<cv::Mat> rotations, translations;
    const int flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT |
                      cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K1 |
                      cv::CALIB_FIX_K2 | cv::CALIB_FIX_K3;
    const cv::TermCriteria until(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, 1e-12);
    const auto start = std::chrono::steady_clock::now();
    cv::calibrateCamera(object, image, size, camera, distortion, rotations, translations, flags,
                        until);
    const auto end = std::chrono::steady_clock::now();
    return {camera.at<double>(0, 0),
            std::chrono::duration<double, std::milli>(end - start).count()};
}

void printCameraTable(int sets, bool withOpenCv) {
    std::printf(
        "\n%d sets per row; errors and sd in %% of the true focal length (\"max rec\": of the "
        "sets\n"
        "with a recommendation, the others refused); \"fit vs cv\" is the\n"
        "largest difference of the joint fit from cv::calibrateCamera on the same corners (all\n"
        "cards found, same start), \"tool vs cv\" that of the calibration (misread cards left\n"
        "out); the times are of a whole calibration and of cv::calibrateCamera.\n",
        sets);
    std::printf("%7s %7s %6s %8s %8s %8s %8s %8s %8s %9s %9s %8s %9s\n", "camera", "card px",
                "cards", "med err", "max err", "max rec", "mean sd", "in 2 sd", "refused",
                "fit vs cv", "tool vs cv", "ours ms", "cv ms");
    const float focals[] = {400.0f, 520.0f, 640.0f, 800.0f, 1000.0f};
    const float cardSizes[] = {30.0f, 50.0f, 80.0f};
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    configure(tracker);
    const cv::Size size(640, 480);
    int allSets = 0, allWithin = 0;
    for (float focal : focals) {
        CameraModel camera;
        camera.focalPx = focal;
        for (float cardPx : cardSizes) {
            std::vector<double> errors;
            double sdSum = 0.0, worstFitVsCv = 0.0, worstVsCv = 0.0, oursMs = 0.0, cvMs = 0.0;
            double worstAccepted = 0.0;  // of the sets with a recommendation
            int within = 0, refused = 0, cards = 0, compared = 0;
            for (int seed = 0; seed < sets; ++seed) {
                cv::RNG rng(static_cast<uint64_t>(31 + seed));
                std::vector<PictureCards> pictures;
                for (const calibrate::CameraPlacement& p : setPlacements(focal, cardPx, seed)) {
                    DeskFrame f;
                    f.stored =
                        calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, nullptr);
                    blurFrame(f.stored, kBlurSigmaPx);
                    addNoise(f.stored, kGreyNoise, rng);
                    pictures.push_back(trackerCards(tracker, f));
                    cards += static_cast<int>(pictures.back().size());
                }
                const auto began = std::chrono::steady_clock::now();
                const calibrate::Calibration c = calibrate::calibrateFocal(pictures, size);
                oursMs += std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - began)
                              .count();
                if (c.focalPx <= 0.0) {
                    ++refused;
                    continue;
                }
                refused += c.outcome == calibrate::Outcome::Calibrated ? 0 : 1;
                const double error = (c.focalPx - focal) / focal;
                if (c.outcome == calibrate::Outcome::Calibrated) {
                    worstAccepted = std::max(worstAccepted, std::fabs(error));
                }
                errors.push_back(std::fabs(error));
                sdSum += c.focalSdPx / focal;
                within += std::fabs(c.focalPx - focal) <= 2.0 * c.focalSdPx ? 1 : 0;
                if (!withOpenCv) {
                    continue;
                }
                std::vector<CardView> all;
                for (const PictureCards& p : pictures) {
                    all.insert(all.end(), p.begin(), p.end());
                }
                const double start = calibrate::closedFormFocal(all, size);
                const Timed cv = openCvFocal(pictures, size, start);
                const calibrate::JointFit fit = calibrate::fitJointly(all, size, start, false);
                cvMs += cv.ms;
                worstFitVsCv =
                    std::max(worstFitVsCv, std::fabs(fit.focalPx[0] - cv.focalPx) / cv.focalPx);
                worstVsCv = std::max(worstVsCv, std::fabs(c.focalPx - cv.focalPx) / cv.focalPx);
                ++compared;
            }
            allSets += static_cast<int>(errors.size());
            allWithin += within;
            std::sort(errors.begin(), errors.end());
            const double median = errors.empty() ? NAN : errors[(errors.size() - 1) / 2];
            const double worst = errors.empty() ? NAN : errors.back();
            const double n = std::max<double>(1.0, static_cast<double>(errors.size()));
            std::printf(
                "%7.0f %7.0f %6.1f %7.2f%% %7.2f%% %7.2f%% %7.2f%% %5d/%-2d %8d %8.3f%% %9.3f%% "
                "%8.1f %9.1f\n",
                focal, cardPx, static_cast<double>(cards) / sets, 100.0 * median, 100.0 * worst,
                100.0 * worstAccepted, 100.0 * sdSum / n, within, static_cast<int>(errors.size()),
                refused, compared > 0 ? 100.0 * worstFitVsCv : NAN,
                compared > 0 ? 100.0 * worstVsCv : NAN, oursMs / sets,
                compared > 0 ? cvMs / compared : NAN);
        }
    }
    std::printf("truth within 2 sd in %d of %d sets\n", allWithin, allSets);
}

// One calibration of the tracker's cards from the twelve views at 520 px.
void BM_CalibrateFocal(benchmark::State& state) {
    const std::vector<DeskFrame> frames = deskFrames(520.0f);
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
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

// One calibration of 150 card views: 25 pictures of six cards from a 640 px
// camera, exact corners with noise.
void BM_CalibrateFocal150Views(benchmark::State& state) {
    CameraModel camera;
    camera.focalPx = 640.0f;
    std::vector<PictureCards> pictures;
    cv::RNG rng(13);
    for (int seed = 0; static_cast<int>(pictures.size()) < 25 && seed < 10; ++seed) {
        for (const calibrate::CameraPlacement& p : setPlacements(640.0f, 60.0f, seed)) {
            DeskFrame f;
            f.stored = calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, &f.truth);
            if (f.truth.size() == 6 && pictures.size() < 25) {
                pictures.push_back(noisyTruth(f, rng));
            }
        }
    }
    int views = 0;
    for (const PictureCards& p : pictures) {
        views += static_cast<int>(p.size());
    }
    state.counters["views"] = views;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calibrate::calibrateFocal(pictures, {640, 480}));
    }
}
BENCHMARK(BM_CalibrateFocal150Views)->Unit(benchmark::kMillisecond);

// Straightening one 640 x 480 picture through a webcam's lens, the tables
// made before (as the game makes them on its first picture).
void BM_StraightenPicture(benchmark::State& state) {
    cv::Mat picture(480, 640, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    PictureStraightener straightener;
    straightener.setLens(LensModel::radial(640, 480, 400.0, -0.25, 0.08), 400.0f);
    straightener.straighten(picture);
    for (auto _ : state) {
        benchmark::DoNotOptimize(straightener.straighten(picture).data);
    }
}
BENCHMARK(BM_StraightenPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex::bench

int main(int argc, char** argv) {
    constexpr int kMaxSets = 1000;
    bool accuracyOnly = false;
    int sets = 1;
    bool withoutOpenCv = false;
    bool lensOnly = false;
    quorvex::cli::CommandLine line(quorvex::cli::Wording::TakesNot);
    line.flag("--accuracy_only", accuracyOnly);
    line.value("--sets", "a number from 1 to 1000", [&sets](const std::string& text) {
        return quorvex::cli::readCount(text, 1, kMaxSets, sets);
    });
    line.flag("--no_opencv", withoutOpenCv);
    line.flag("--lens_only", lensOnly);
    std::vector<std::string> rest;
    if (!quorvex::bench::readBenchOptions(line, argc, argv, rest)) {
        return 1;
    }
    if (!lensOnly) {
        quorvex::bench::printAccuracyTable();
        quorvex::bench::printCameraTable(sets, !withoutOpenCv);
    }
    quorvex::bench::printLensCalibrationTable(!withoutOpenCv);
    quorvex::bench::printLensSeedsTable();
    quorvex::bench::printPrincipalPointTable();
    quorvex::bench::printLensOverlayTable();
    if (accuracyOnly) {
        return 0;
    }
    return quorvex::bench::runBenchmarks(argv[0], rest);
}
