// Time of one whole pass of the game (events, tracking, physics, drawing and
// swap) in Game mode at 640 x 480, on the virtual desk and on a folder of its
// frames (--video), both unpaced. Needs an X display (Xvfb) and runs from the
// repository: the program's data/ is the working directory.
//
//   Xvfb :30 & DISPLAY=:30 build/bench/app/frame_bench
#include <GL/freeglut.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "app/application.h"
#include "app/scene.h"
#include "sources/virtual_desk.h"

namespace {

using quorvex::Application;

// These passes run before the timed loop and are in no sample, so the costs of the first passes
// stay out of the median and the shares.
constexpr int kWarmUpPasses = 30;
constexpr int kVideoFrames = 90;

// A folder of virtual-desk frames for the --video case, written once.
std::string deskFrameFolder() {
    // The empty string doubles as the "not yet written" mark for this process. A new process
    // writes the frames again over the same names.
    static std::string folder;
    if (folder.empty()) {
        folder = (std::filesystem::temp_directory_path() / "quorvex-bench-frames").string();
        std::filesystem::create_directories(folder);
        // The relative path is looked up in data/, so main must have changed directory before this
        // runs.
        quorvex::VirtualDesk desk("marker.cfg", false);
        cv::Mat upright;
        for (int i = 0; i < kVideoFrames; ++i) {
            // Desk frames are stored bottom row first, so they are turned over to give upright
            // pictures.
            cv::flip(desk.grabFrame(), upright, 0);
            char name[32];
            // Zero padding gives f000 to f089, so sorting by name keeps the order in time.
            std::snprintf(name, sizeof name, "/f%03d.png", i);
            cv::imwrite(folder + name, upright);
        }
    }
    return folder;
}

void runGame(benchmark::State& state, quorvex::SourceKind source) {
    quorvex::Options options;
    options.fullscreen = quorvex::FullscreenChoice::Windowed;
    options.source = source;
    options.unpaced = true;
    options.stepPerPass = true;
    if (source == quorvex::SourceKind::Video) {
        options.videoPath = deskFrameFolder();
    }
    auto app = std::make_unique<Application>(options);
    app->configureVideo();
    app->createWindow("Quorvex", quorvex::kWindowWidth, quorvex::kWindowHeight);
    app->initScene();
    // The key release is queued before the first pass, so the warm-up and not the timed loop takes
    // it in. SDL_zero clears the fields that are not set here.
    SDL_Event start;
    SDL_zero(start);
    start.type = SDL_KEYUP;
    start.key.keysym.sym = SDLK_m;
    SDL_PushEvent(&start);
    for (int i = 0; i < kWarmUpPasses; ++i) {
        app->runPass();
    }

    std::vector<double> passMs;
    Application::PassTimings total;
    for (auto _ : state) {
        app->runPass();
        const Application::PassTimings& t = app->lastPassTimings();
        // The iteration's time is the sum of the application's own stage timings in seconds, not
        // the wall time around runPass().
        const double seconds = t.events + t.grabbing + t.tracking + t.physics + t.drawing;
        state.SetIterationTime(seconds);
        passMs.push_back(seconds * 1e3);
        total.events += t.events;
        total.grabbing += t.grabbing;
        total.tracking += t.tracking;
        total.physics += t.physics;
        total.drawing += t.drawing;
    }
    std::sort(passMs.begin(), passMs.end());
    const double sum =
        total.events + total.grabbing + total.tracking + total.physics + total.drawing;
    state.counters["median_ms"] = passMs[passMs.size() / 2];
    // Integer arithmetic on the sorted samples: 600 * 95 / 100 is index 570, and the index stays
    // below the size for any filled vector.
    state.counters["p95_ms"] = passMs[passMs.size() * 95 / 100];
    state.counters["events_%"] = 100.0 * total.events / sum;
    state.counters["grabbing_%"] = 100.0 * total.grabbing / sum;
    state.counters["tracking_%"] = 100.0 * total.tracking / sum;
    state.counters["physics_%"] = 100.0 * total.physics / sum;
    state.counters["drawing_%"] = 100.0 * total.drawing / sum;
    app.reset();
}

void BM_PassOnVirtualDesk(benchmark::State& state) {
    runGame(state, quorvex::SourceKind::Virtual);
}
void BM_PassOnVideoFrames(benchmark::State& state) {
    runGame(state, quorvex::SourceKind::Video);
}
// The fixed count gives the percentiles 600 samples, and UseManualTime reports what
// SetIterationTime was given.
BENCHMARK(BM_PassOnVirtualDesk)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassOnVideoFrames)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (chdir(QUORVEX_SOURCE_DIR "/data") != 0 || SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "needs the repository's data/ and an X display\n");
        return 1;
    }
    // GLUT is shown the program name alone, which leaves the benchmark flags for
    // benchmark::Initialize.
    int glutArgc = 1;
    glutInit(&glutArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SDL_Quit();
    return 0;
}
