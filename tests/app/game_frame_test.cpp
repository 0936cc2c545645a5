// The table is drawn over the frame it was tracked in: a video of two
// pictures that alternate the table card between the left and the right of
// the desk, played unpaced, read back after every pass.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/scene.h"
#include "game_fixture.h"
#include "render/overlay_picture.h"
#include "sources/marker_renderer.h"

namespace quorvex {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Half the side of the square looked at around a card's centre (pixels).
constexpr int kProbeHalf = 45;
// A pixel whose channels differ from the picture by more than this in sum
// has something drawn over it (levels).
constexpr int kDrawnOverLevels = 30;

struct DeskPicture {
    cv::Vec3b desk;          // the desk's colour (BGR)
    float cardX;             // the card's centre, metres right of the view axis
    cv::Mat stored;          // bottom row first, as the program stores frames
    cv::Point2f cardCentre;  // stored-frame pixels
};

// Pixels of the window in a square around `centre` that differ from `picture`.
int drawnOver(const std::vector<unsigned char>& rgb, const cv::Mat& picture, cv::Point2f centre) {
    int count = 0;
    for (int y = static_cast<int>(centre.y) - kProbeHalf;
         y < static_cast<int>(centre.y) + kProbeHalf; ++y) {
        for (int x = static_cast<int>(centre.x) - kProbeHalf;
             x < static_cast<int>(centre.x) + kProbeHalf; ++x) {
            const unsigned char* p = &rgb[3 * (y * kWidth + x)];
            const cv::Vec3b bgr = picture.at<cv::Vec3b>(y, x);
            count += std::abs(p[0] - bgr[2]) + std::abs(p[1] - bgr[1]) + std::abs(p[2] - bgr[0]) >
                     kDrawnOverLevels;
        }
    }
    return count;
}

class TwoFrameVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program looks for marker.cfg here and its media in ../data/.
        ASSERT_EQ(chdir(QUORVEX_SOURCE_DIR "/data"), 0);
        char folderName[] = "/tmp/quorvex-two-frames-XXXXXX";
        ASSERT_NE(mkdtemp(folderName), nullptr);
        folder = folderName;
        for (size_t i = 0; i < 2; ++i) {
            DeskPicture& picture = pictures[i];
            picture.stored = cv::Mat(kHeight, kWidth, CV_8UC3,
                                     cv::Scalar(picture.desk[0], picture.desk[1], picture.desk[2]));
            cv::Point2f corners[4];
            ASSERT_TRUE(renderMarker(picture.stored, kTableMarkerCode, 0.08f,
                                     viewPose(picture.cardX, 0.0f, 0.9f, 0.0f, 0.4f, 0.0f),
                                     corners));
            picture.cardCentre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
            cv::Mat upright;
            cv::flip(picture.stored, upright, 0);  // files hold the top row first
            const std::string file = folder + "/frame" + std::to_string(i) + ".png";
            ASSERT_TRUE(cv::imwrite(file, upright));
            files.push_back(file);
        }

        Options options = testing::testOptions(SourceKind::Video);
        options.videoPath = folder;
        app = std::make_unique<Application>(options);
        app->configureVideo();
        app->createWindow("Quorvex", kWindowWidth, kWindowHeight);
        ::testing::internal::CaptureStdout();  // the loading messages
        app->initScene();
        ::testing::internal::GetCapturedStdout();
        // Without a window to swap, each pass leaves its picture in the back
        // buffer for the read-back.
        app->getScene()->setWindow(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override {
        app.reset();
        for (const std::string& file : files) {
            std::remove(file.c_str());
        }
        if (!folder.empty()) {
            rmdir(folder.c_str());
        }
    }

    std::vector<unsigned char> readWindow() const {
        std::vector<unsigned char> rgb(kWidth * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // Which picture the window shows, judged by the desk's colour below the
    // cards; -1 when neither.
    int shownPicture(const std::vector<unsigned char>& rgb) const {
        const unsigned char* p = &rgb[3 * (100 * kWidth + kWidth / 2)];
        for (int i = 0; i < 2; ++i) {
            const cv::Vec3b& d = pictures[i].desk;
            if (std::abs(p[0] - d[2]) + std::abs(p[1] - d[1]) + std::abs(p[2] - d[0]) < 8) {
                return i;
            }
        }
        return -1;
    }

    // Two desks of different colour, the card on the left in one and on the
    // right in the other.
    DeskPicture pictures[2] = {{cv::Vec3b(175, 160, 150), -0.3f, {}, {}},
                               {cv::Vec3b(150, 175, 160), 0.3f, {}, {}}};
    std::string folder;
    std::vector<std::string> files;
    std::unique_ptr<Application> app;
};

TEST_F(TwoFrameVideo, EveryDrawnFrameShowsTheTableOverItsOwnCard) {
    SDL_Event start;
    SDL_zero(start);
    start.type = SDL_KEYUP;
    start.key.keysym.sym = SDLK_m;
    SDL_PushEvent(&start);
    ASSERT_TRUE(app->runPass());
    ASSERT_EQ(app->getRules().getMode(), Mode::Game);
    // No good-luck picture over the view, and past the start fade.
    app->getScene()->overlays().getGoodLuck()->setAlpha(0.0f);
    for (int pass = 0; pass < 12; ++pass) {
        ASSERT_TRUE(app->runPass());
    }

    const int probeArea = 4 * kProbeHalf * kProbeHalf;
    int shown[2] = {0, 0};
    for (int pass = 0; pass < 20; ++pass) {
        SCOPED_TRACE(::testing::Message() << "pass " << pass);
        ASSERT_TRUE(app->runPass());
        const std::vector<unsigned char> rgb = readWindow();
        const int own = shownPicture(rgb);
        ASSERT_GE(own, 0) << "the window shows neither picture";
        ++shown[own];
        const DeskPicture& picture = pictures[own];
        const DeskPicture& other = pictures[1 - own];
        EXPECT_GT(drawnOver(rgb, picture.stored, picture.cardCentre), probeArea / 4)
            << "the table stands on the card of picture " << own;
        EXPECT_LT(drawnOver(rgb, picture.stored, other.cardCentre), probeArea / 50)
            << "nothing is drawn where the card of the other picture lies";
    }
    EXPECT_GE(shown[0], 5) << "the pictures alternate";
    EXPECT_GE(shown[1], 5) << "the pictures alternate";
}

}  // namespace
}  // namespace quorvex
