// Timing of the marker pose estimate and its stages, beside OpenCV's
// solvePnP with SOLVEPNP_IPPE_SQUARE on the same corners, after the accuracy
// table of both. `--accuracy_only` prints the table alone.
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include "benchmark_run.h"
#include "pose/pose_estimate.h"
#include "pose/pose_homography.h"
#include "pose/pose_refine.h"
#include "pose_accuracy.h"
#include "pose_bench_samples.h"

namespace quorvex::bench {
namespace {

constexpr float kNoiseLevels[] = {0.0f, 0.25f, 0.5f};

struct Views {
    std::vector<PoseSample> samples;  // corners with the noise of the run
    std::vector<OpenCvView> openCv;
};

// 1024 noisy views for one noise level, made once.
const Views& views(int noiseIndex) {
    static std::vector<Views> all;
    if (all.empty()) {
        for (const float noise : kNoiseLevels) {
            Views v;
            v.samples = makeSamples(512, 4242u);
            std::mt19937 rng(99u);
            for (PoseSample& s : v.samples) {
                cv::Point2f noisy[4];
                addNoise(s.corners, noise, rng, noisy);
                std::copy(noisy, noisy + 4, s.corners);
                v.openCv.push_back(toOpenCv(s.corners, s.edge));
            }
            all.push_back(std::move(v));
        }
    }
    return all[static_cast<size_t>(noiseIndex)];
}

void setNoiseLabel(benchmark::State& state) {
    state.SetLabel("noise " + std::to_string(kNoiseLevels[state.range(0)]).substr(0, 4) + " px");
}

// Runs `work` on the samples of the benchmark's noise level in turn, one
// sample an iteration; the index is the sample's.
template <typename Work>
void overSamples(benchmark::State& state, Work work) {
    const Views& v = views(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        work(v.samples[i], i);
        i = (i + 1) % v.samples.size();
    }
    setNoiseLabel(state);
}

void BM_EstimateMarkerPose(benchmark::State& state) {
    overSamples(state, [](const PoseSample& s, size_t) {
        Quaternion q;
        Vector3 t;
        benchmark::DoNotOptimize(estimateMarkerPose(q, t, s.corners, s.edge));
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(t);
    });
}
BENCHMARK(BM_EstimateMarkerPose)->DenseRange(0, 2);

void BM_PoseFromHomography(benchmark::State& state) {
    overSamples(state, [](const PoseSample& s, size_t) {
        Quaternion q;
        Vector3 t;
        poseFromHomography(q, t, s.corners, s.edge, CameraModel::kDesignedFocalPx);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(t);
    });
}
BENCHMARK(BM_PoseFromHomography)->Arg(2);

// The homography of the model square onto the corners: ours on fixed-size
// locals beside OpenCV's, which returns a heap-allocated cv::Mat.
void BM_HomographyFromFourPoints(benchmark::State& state) {
    overSamples(state, [](const PoseSample& s, size_t) {
        const float h = s.edge * 0.5f;
        const cv::Point2f square[4] = {{-h, h}, {-h, -h}, {h, -h}, {h, h}};
        benchmark::DoNotOptimize(homographyFromFourPoints(square, s.corners));
    });
}
BENCHMARK(BM_HomographyFromFourPoints)->Arg(2);

void BM_GetPerspectiveTransform(benchmark::State& state) {
    overSamples(state, [](const PoseSample& s, size_t) {
        const float h = s.edge * 0.5f;
        const cv::Point2f square[4] = {{-h, h}, {-h, -h}, {h, -h}, {h, h}};
        benchmark::DoNotOptimize(cv::getPerspectiveTransform(square, s.corners));
    });
}
BENCHMARK(BM_GetPerspectiveTransform)->Arg(2);

void BM_RefinePose(benchmark::State& state) {
    const Views& v = views(static_cast<int>(state.range(0)));
    // Start every refinement from the first estimate, as estimateMarkerPose does.
    std::vector<Quaternion> startQ(v.samples.size());
    std::vector<Vector3> startT(v.samples.size());
    for (size_t k = 0; k < v.samples.size(); ++k) {
        poseFromHomography(startQ[k], startT[k], v.samples[k].corners, v.samples[k].edge,
                           CameraModel::kDesignedFocalPx);
    }
    overSamples(state, [&](const PoseSample& s, size_t i) {
        Vector3 model[4];
        markerModelSquare(s.edge, model);
        Quaternion q = startQ[i];
        Vector3 t = startT[i];
        refinePose(q, t, 4, s.corners, model, CameraModel::kDesignedFocalPx);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(t);
    });
}
BENCHMARK(BM_RefinePose)->Arg(2);

void BM_SolvePnPIppeSquare(benchmark::State& state) {
    const Views& v = views(static_cast<int>(state.range(0)));
    // OpenCV's points of each sample, made beside it.
    overSamples(state, [&v](const PoseSample&, size_t i) {
        Quaternion q;
        Vector3 t;
        benchmark::DoNotOptimize(solveIppeSquare(v.openCv[i], q, t));
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(t);
    });
}
BENCHMARK(BM_SolvePnPIppeSquare)->DenseRange(0, 2);

}  // namespace
}  // namespace quorvex::bench

int main(int argc, char** argv) {
    bool accuracyOnly = false;
    quorvex::cli::CommandLine line(quorvex::cli::Wording::TakesNot);
    line.flag("--accuracy_only", accuracyOnly);
    std::vector<std::string> rest;
    if (!quorvex::bench::readBenchOptions(line, argc, argv, rest)) {
        return 1;
    }
    if (!quorvex::bench::printAccuracyTable(std::cout)) {
        return 1;
    }
    std::cout << std::endl;
    if (accuracyOnly) {
        return 0;
    }
    return quorvex::bench::runBenchmarks(argv[0], rest);
}
