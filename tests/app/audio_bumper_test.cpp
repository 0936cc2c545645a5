// The bumper sound reaches the audio output when the ball meets a bumper.
// Runs with SDL's disk audio driver: the mixed output lands in a file.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "game_fixture.h"
#include "physics/bumper.h"

namespace quorvex {
namespace {

// The mixer opens its device when the program is built, and the disk driver
// opens its file then: name the file first.
class BumperSound : public testing::GameFixture {
  protected:
    void SetUp() override {
        output = ::testing::TempDir() + "quorvex-bumper-sound.raw";
        std::remove(output.c_str());
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        GameFixture::SetUp();
    }
    std::string output;
};

// Loudest sample (16-bit signed, native order) from byte `from` to the end.
int loudestSampleFrom(const char* path, size_t from) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    int loudest = 0;
    for (size_t i = from & ~size_t{1}; i + 1 < bytes.size(); i += 2) {
        int16_t sample;
        std::memcpy(&sample, &bytes[i], 2);
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

size_t fileSize(const char* path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<size_t>(file.tellg()) : 0;
}

// The world collides in the menu too, without moving anything: so the menu
// (no music) lets the bumper sound be heard alone.
TEST_F(BumperSound, TheBallMeetingABumperRings) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "disk");
    passes(3);
    SDL_Delay(300);
    const size_t quietEnd = fileSize(output.c_str());
    ASSERT_GT(quietEnd, 0u) << "the disk driver writes the mixer's output";
    EXPECT_EQ(loudestSampleFrom(output.c_str(), 0), 0) << "silence before any hit";

    const double* bumper = table()->getBumper(1).getBodyPosition();
    ball()->setPosition(bumper[0], bumper[1], bumper[2]);
    const int hitsBefore = app->getBumperHits();
    passes(1);
    EXPECT_GT(app->getBumperHits(), hitsBefore);
    SDL_Delay(400);
    EXPECT_GT(loudestSampleFrom(output.c_str(), quietEnd), 1000)
        << "the bumper sound is in the output";
}

}  // namespace
}  // namespace quorvex
