// A whole running program in the test process: the application on the
// virtual desk (unpaced), its window and table, driven one pass at a time
// with key events pushed into SDL's queue. Its clock is the test's own
// `clockSeconds`, which moves only when a test moves it.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/scene.h"
#include "app/score_board.h"
#include "physics/ball.h"
#include "physics/physics_world.h"
#include "physics/table.h"
#include "tracking/marker_tracker.h"

namespace quorvex::testing {

// The options of a program under test that reads `source`: windowed,
// unpaced, one physics step a pass.
inline Options testOptions(SourceKind source) {
    Options options;
    options.fullscreen = FullscreenChoice::Windowed;
    options.source = source;
    options.unpaced = true;
    options.stepPerPass = true;
    return options;
}

class GameFixture : public ::testing::Test {
  protected:
    // The options of the program under test: windowed, on the unpaced
    // virtual desk. A test fixture may change them.
    virtual Options startOptions() const { return testOptions(SourceKind::Virtual); }

    void SetUp() override {
        // The program looks for marker.cfg here and its media in ../data/.
        ASSERT_EQ(chdir(QUORVEX_SOURCE_DIR "/data"), 0);
        // The ball goes back to a random place: every test starts from
        // ODE's own first seed, as if it ran alone in a fresh process,
        // whichever tests ran before it.
        seedSolverRandom(kRandomSeed);
        // Every test starts with no best games (the folder is the test
        // program's own, set in runGameTests), whichever tests ran before.
        std::filesystem::remove(defaultScoresPath());
        Options options = startOptions();
        chooseOptions(options);
        app = std::make_unique<Application>(options);
        app->setClock([this] { return clockSeconds; });
        app->configureVideo();
        app->createWindow("Quorvex", kWindowWidth, kWindowHeight);
        app->initScene();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { app.reset(); }
    // A test's changes to the options before the application is built.
    virtual void chooseOptions(Options& /*options*/) {}

    static void push(Uint32 type, SDL_Keycode key) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    // A key pressed and released before the next pass.
    static void tap(SDL_Keycode key) {
        push(SDL_KEYDOWN, key);
        push(SDL_KEYUP, key);
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(app->runPass());
        }
    }
    void startGame() {
        ASSERT_EQ(rules().getMode(), Mode::Menu);
        tap(SDLK_m);
        passes(1);
        ASSERT_EQ(rules().getMode(), Mode::Game);
        // The scene and the caption follow the rules' mode.
        ASSERT_EQ(scene()->getMode(), Mode::Game);
        ASSERT_STREQ(SDL_GetWindowTitle(app->getWindow()), "Game");
    }
    Scene* scene() const { return app->getScene(); }
    const GameRules& rules() const { return app->getRules(); }
    Table* table() const { return app->getTable(); }
    Ball* ball() const { return &table()->getBall(); }
    double ballSpeed() const {
        const double* v = ball()->getVelocity();
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }

    static constexpr unsigned long kRandomSeed = 0;  // the solver generator's seed at start-up
    std::unique_ptr<Application> app;
    double clockSeconds = 1000.0;  // the application's clock, seconds
};

// SDL (video and audio) and the bitmap-text library for a whole test program.
int runGameTests(int argc, char** argv);

}  // namespace quorvex::testing
