// What the player sees, to the pixel: one scripted session on the virtual
// desk (the menu, the start of a game, the game seen from three camera places, a held flipper, the
// game-over picture), read back from the window after each step and
// compared with the pictures stored in tests/app/data/pictures/, and the
// session's standard output compared with the text stored beside them.
//
// The stored pictures are the reference: a change to how the table, the HUD
// or the menu is drawn shows here as a picture that differs. They hold for
// the OpenGL renderer they were recorded with (renderer.txt beside them);
// under another the test is skipped with a message, since renderers may
// place edges a level or a pixel apart. Even under the same one a few edge
// pixels may differ by a few grey levels (kEdgeLevels, at most kEdgePixels
// of them); the HUD's text (the banner along the top) must match exactly.
// To record them anew after a change meant to alter the picture, run this
// test with QUORVEX_RECORD_PICTURES=1 (it then fails, so that a recording
// is never taken for a pass) and look at every picture it writes. Pictures
// that differ are written, with a map of the differing pixels, into the
// build tree's tests/app/pictures-seen/.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>

#include "game_fixture.h"
#include "sources/virtual_desk.h"

namespace quorvex {
namespace {

const std::string kPictureFolder = QUORVEX_SOURCE_DIR "/tests/app/data/pictures/";
const std::string kSeenFolder = QUORVEX_PICTURES_SEEN_DIR "/";
// The renderer the pictures were recorded with: GL_RENDERER, one line.
const std::string kRendererFile = kPictureFolder + "renderer.txt";
// What a picture may differ by under the same renderer: a few grey levels
// (the largest difference of a pixel's channels) on a few pixels, where the
// rasteriser places an edge a little differently.
constexpr int kEdgeLevels = 6;
constexpr int kEdgePixels = 40;
// The HUD's banner along the top of a 640 x 480 window (its text, the time
// and the score, sits on baselines within it): compared exactly.
constexpr int kHudBannerRows = 32;
// Real seconds between two passes on the test's clock: a 30 fps camera.
constexpr double kPassSeconds = 1.0 / 30.0;

bool recording() {
    const char* value = std::getenv("QUORVEX_RECORD_PICTURES");
    return value != nullptr && std::string(value) == "1";
}

class GamePictures : public testing::GameFixture {
  protected:
    void SetUp() override {
        // The loading lines are printed while the table is built.
        ::testing::internal::CaptureStdout();
        GameFixture::SetUp();
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer = name != nullptr ? name : "";
        // Without a window to swap, each pass leaves its picture in the back
        // buffer for the read-back.
        scene()->setWindow(nullptr);
    }
    void TearDown() override {
        if (!stdoutTaken) {
            ::testing::internal::GetCapturedStdout();
        }
        GameFixture::TearDown();
    }

    // n passes, the clock moving as a 30 fps camera's would.
    void clockedPasses(int n) {
        for (int i = 0; i < n; ++i) {
            clockSeconds += kPassSeconds;
            passes(1);
        }
    }

    // The window's picture, top row first, as an 8-bit BGR image.
    static cv::Mat readWindow() {
        cv::Mat stored(kWindowHeight, kWindowWidth, CV_8UC3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_BGR, GL_UNSIGNED_BYTE, stored.data);
        cv::Mat upright;
        cv::flip(stored, upright, 0);
        return upright;
    }

    // The window must show exactly the stored picture `name`.png; a
    // difference is described and the picture seen is written beside a map
    // of the differing pixels for a look.
    void expectPicture(const std::string& name) {
        const cv::Mat seen = readWindow();
        const std::string stored = kPictureFolder + name + ".png";
        if (recording()) {
            ASSERT_TRUE(cv::imwrite(stored, seen)) << stored;
            ADD_FAILURE() << "recorded " << stored
                          << ": look at it, then run the test again without "
                             "QUORVEX_RECORD_PICTURES";
            return;
        }
        const cv::Mat expected = cv::imread(stored, cv::IMREAD_COLOR);
        ASSERT_FALSE(expected.empty()) << "no stored picture " << stored;
        ASSERT_EQ(expected.size(), seen.size()) << name;
        cv::Mat difference;
        cv::absdiff(seen, expected, difference);
        cv::Mat channels[3], largestOfPixel;
        cv::split(difference, channels);
        largestOfPixel = cv::max(cv::max(channels[0], channels[1]), channels[2]);
        const cv::Mat differs = largestOfPixel > 0;
        const int count = cv::countNonZero(differs);
        const int beyondLevels = cv::countNonZero(largestOfPixel > kEdgeLevels);
        const cv::Rect banner(0, 0, seen.cols, std::min(kHudBannerRows, seen.rows));
        const int inBanner = cv::countNonZero(differs(banner));
        if (count <= kEdgePixels && beyondLevels == 0 && inBanner == 0) {
            return;
        }
        double largest = 0.0;
        cv::minMaxLoc(largestOfPixel, nullptr, &largest);
        const cv::Rect where = cv::boundingRect(differs);
        std::filesystem::create_directories(kSeenFolder);
        const std::string seenFile = kSeenFolder + name + "-seen.png";
        const std::string mapFile = kSeenFolder + name + "-differs.png";
        cv::imwrite(seenFile, seen);
        cv::imwrite(mapFile, differs);
        ADD_FAILURE() << name << ": " << count << " pixels differ (largest difference " << largest
                      << " levels; " << inBanner << " in the HUD's banner, which must match; "
                      << kEdgePixels << " of up to " << kEdgeLevels
                      << " levels may differ elsewhere) within x " << where.x << ".."
                      << where.br().x - 1 << ", y " << where.y << ".." << where.br().y - 1
                      << " (top row 0); the picture seen is " << seenFile
                      << ", the pixels that differ are white in " << mapFile;
    }

    // The session's standard output must be the stored text, byte for byte.
    void expectStdout(const std::string& name) {
        const std::string printed = ::testing::internal::GetCapturedStdout();
        stdoutTaken = true;
        const std::string stored = kPictureFolder + name + ".txt";
        if (recording()) {
            std::ofstream(stored, std::ios::binary) << printed;
            return;
        }
        std::ifstream file(stored, std::ios::binary);
        ASSERT_TRUE(file) << "no stored output " << stored;
        std::ostringstream expected;
        expected << file.rdbuf();
        EXPECT_EQ(printed, expected.str())
            << "standard output of the session differs from " << stored;
    }

    // The renderer the pictures were recorded with ("" when none is stored).
    static std::string storedRenderer() {
        std::ifstream file(kRendererFile);
        std::string line;
        std::getline(file, line);
        return line;
    }

    bool stdoutTaken = false;
    std::string renderer;  // GL_RENDERER of this run
};

// Desk times (seconds) that put the camera in three places: the view drifts
// over a few seconds, tilting, turning and moving closer or away, and the
// bumper cards slide.
struct CameraPlace {
    const char* picture;
    double deskSeconds;
};
// Passes of a game until the "Good luck!" picture has faded away.
constexpr int kGoodLuckPasses = 18;

const CameraPlace kCameraPlaces[] = {
    {"game-place-1", 2.0},   // the first view, a little from the left
    {"game-place-2", 9.0},   // turned the other way, the far bumper moved
    {"game-place-3", 16.0},  // steeper and closer
};

TEST_F(GamePictures, ASessionLooksAndPrintsAsStored) {
    if (recording()) {
        std::ofstream(kRendererFile) << renderer << "\n";
    } else if (storedRenderer() != renderer) {
        // The message goes to the standard output this test holds.
        ::testing::internal::GetCapturedStdout();
        stdoutTaken = true;
        GTEST_SKIP() << "the stored pictures were recorded with the renderer \"" << storedRenderer()
                     << "\", this is \"" << renderer
                     << "\": record them under it (QUORVEX_RECORD_PICTURES=1) to compare";
    }
    clockedPasses(3);  // the menu fades in over its first passes
    expectPicture("menu");

    startGame();
    clockedPasses(3);
    expectPicture("game-start");  // "Good luck!" over the table
    clockedPasses(kGoodLuckPasses);
    for (const CameraPlace& place : kCameraPlaces) {
        SCOPED_TRACE(place.picture);
        app->getVirtualDesk()->setTime(place.deskSeconds);
        clockedPasses(3);
        expectPicture(place.picture);
    }

    push(SDL_KEYDOWN, SDLK_LEFT);  // a hand over the left button card
    clockedPasses(4);
    expectPicture("left-flipper-held");
    push(SDL_KEYUP, SDLK_LEFT);
    clockedPasses(2);

    for (int i = 0; i < 3; ++i) {
        tap(SDLK_r);  // each costs a ball: the third ends the game
    }
    clockedPasses(2);
    ASSERT_TRUE(rules().isGameOver());
    expectPicture("game-over");

    expectStdout("session-stdout");
}

}  // namespace
}  // namespace quorvex
