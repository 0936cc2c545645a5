// Thousands of passes of play on the virtual desk with keys pressed at
// random: no crash, no sanitizer report (in the sanitizer build), and a
// resident size that does not grow from frame to frame.
#include <SDL.h>

#include <fstream>
#include <random>
#include <string>

#include "game_fixture.h"

namespace quorvex {
namespace {

// Resident set size of this process, kilobytes.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

using Soak = testing::GameFixture;

TEST_F(Soak, ThousandsOfPassesWithRandomKeys) {
    constexpr int kPasses = 3000;
    constexpr int kWarmUpPasses = 300;
    // Growth allowed after warm-up: caches of the GL driver and the
    // allocator settle, but a leak of even 1 KB per pass would exceed it.
    constexpr long kAllowedGrowthKb = 2048;
    const SDL_Keycode keys[] = {SDLK_u, SDLK_i, SDLK_m, SDLK_r, SDLK_q, SDLK_w, SDLK_a};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pick(0, 40);
    bool leftHeld = false;

    long warmKb = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int roll = pick(random);
        if (roll < static_cast<int>(std::size(keys))) {
            tap(keys[roll]);
        } else if (roll == 39) {
            leftHeld = !leftHeld;
            push(leftHeld ? SDL_KEYDOWN : SDL_KEYUP, SDLK_LEFT);
        } else if (roll == 40) {
            push(SDL_KEYDOWN, SDLK_RIGHT);
            push(SDL_KEYUP, SDLK_RIGHT);
        }
        ASSERT_TRUE(app->runPass()) << "pass " << pass;
        if (pass == kWarmUpPasses) {
            warmKb = residentKb();
        }
    }
    const long endKb = residentKb();
    RecordProperty("rss_after_warm_up_kb", std::to_string(warmKb));
    RecordProperty("rss_at_end_kb", std::to_string(endKb));
    std::printf("resident size: %ld kB after %d passes, %ld kB after %d\n", warmKb, kWarmUpPasses,
                endKb, kPasses);
    EXPECT_LT(endKb - warmKb, kAllowedGrowthKb);
}

}  // namespace
}  // namespace quorvex
