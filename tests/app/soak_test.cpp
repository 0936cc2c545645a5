// Thousands of passes of play on the virtual desk with keys pressed at
// random: no crash, no sanitizer report (in the sanitizer build), and a
// resident size that does not grow from frame to frame.
#include <SDL.h>

#include <malloc.h>

#include <fstream>
#include <random>
#include <string>

#include "game_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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

// Bytes handed out by the allocator and not yet given back: unlike the
// resident size it does not move with the allocator's own caching.
long heapInUseKb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

using Soak = testing::GameFixture;

TEST_F(Soak, ThousandsOfPassesWithRandomKeys) {
    constexpr int kPasses = 3000;
    constexpr int kWarmUpPasses = 500;
    // Heap growth allowed after warm-up: a leak of 1 KB per pass exceeds it.
    constexpr long kAllowedHeapGrowthKb = 1024;
    // The resident size also moves with how the allocator caches freed
    // blocks (tens of MB up and down here); a steady leak still shows.
    [[maybe_unused]] constexpr long kAllowedResidentGrowthKb = 48 * 1024;
    const SDL_Keycode keys[] = {SDLK_u, SDLK_i, SDLK_m, SDLK_r, SDLK_p, SDLK_q, SDLK_w, SDLK_a};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pick(0, 40);
    bool leftHeld = false;

    long warmKb = 0;
    long warmHeapKb = 0;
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
            warmHeapKb = heapInUseKb();
        }
    }
    const long endKb = residentKb();
    const long endHeapKb = heapInUseKb();
    std::printf(
        "\nresident size %ld kB and heap in use %ld kB after %d passes; %ld kB and %ld kB "
        "after %d\n",
        warmKb, warmHeapKb, kWarmUpPasses, endKb, endHeapKb, kPasses);
    EXPECT_LT(endHeapKb - warmHeapKb, kAllowedHeapGrowthKb);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine (up to 256 MB),
    // so there the resident size says nothing about leaks.
    EXPECT_LT(endKb - warmKb, kAllowedResidentGrowthKb);
#endif
}

}  // namespace
}  // namespace quorvex
