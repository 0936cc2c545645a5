// The image source the options ask for, and what the player is told when the
// camera does not start.
#include <gtest/gtest.h>
#include <opencv2/core/utils/logger.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/source_factory.h"
#include "game_markers.h"
#include "jumping_clock.h"
#include "sources/image_source.h"
#include "sources/video_source.h"
#include "sources/virtual_desk.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

TEST(CameraFailure, DesignedTextFirstThenTheCameraAndTheWaysWithoutOne) {
    const std::string designed = "Camera could not be initialized properly.";
    const struct {
        int index;
        const char* tried;
    } cases[] = {
        {-1, "Tried: camera 0, the first one (--camera N picks another)."},
        {0, "Tried: camera 0 (--camera 0)."},
        {3, "Tried: camera 3 (--camera 3)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string text = cameraFailureText(c.index, designed);
        EXPECT_EQ(0u, text.find(designed + "\n")) << text;
        EXPECT_NE(std::string::npos, text.find(c.tried)) << text;
        EXPECT_NE(std::string::npos, text.find("--virtual for the built-in desk")) << text;
        EXPECT_NE(std::string::npos, text.find("--video FILE for a recording")) << text;
    }
}

// A camera that is not there: the whole message, and none of the capture
// library's own warnings on the console unless its log level is asked for.
TEST(CameraFailure, MissingCameraSaysWhichAndStaysQuiet) {
    const bool logAsked = std::getenv(kCaptureLogVariable) != nullptr;
    Options options;
    options.cameraIndex = 97;
    VirtualDesk* desk = nullptr;
    ::testing::internal::CaptureStderr();
    std::string message;
    try {
        openImageSource(options, "marker.cfg", desk);  // the camera reads no marker list
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(cameraFailureText(97, "Camera could not be initialized properly."), message);
    EXPECT_EQ(nullptr, desk);
    if (!logAsked) {
        EXPECT_EQ("", console);
        EXPECT_EQ(cv::utils::logging::LOG_LEVEL_SILENT, cv::utils::logging::getLogLevel());
    }
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// The paced rate the options give a video (a picture) and the virtual desk,
// measured on a clock that jumps: each grab after the first waits out the
// rest of a frame's time after the pass's own work.
TEST(SourcePacing, TheFrameRateTheOptionsAsk) {
    constexpr double kPassWorkSeconds = 0.004;
    const testing::TempFolder folder;
    const std::string picture =
        folder.writeImage("desk.png", cv::Mat(48, 64, CV_8UC3, cv::Scalar(200, 200, 200)));
    const std::string markers = folder.writeText("marker.cfg", testing::gameMarkerConfig());
    const struct {
        SourceKind source;
        int fps;  // --fps (0: not given)
        bool unpaced;
        double framesPerSecond;  // 0: no waits at all
        const char* what;
    } cases[] = {
        {SourceKind::Video, 15, false, 15.0, "a picture at --fps 15"},
        {SourceKind::Video, 0, false, 30.0, "a picture at its default rate"},
        {SourceKind::Video, 0, true, 0.0, "a picture unpaced"},
        {SourceKind::Virtual, 60, false, 60.0, "the desk at --fps 60"},
        {SourceKind::Virtual, 0, false, 30.0, "the desk at its default rate"},
        {SourceKind::Virtual, 0, true, 0.0, "the desk unpaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.source = c.source;
        options.videoPath = picture;
        options.framesPerSecond = c.fps;
        options.unpaced = c.unpaced;
        VirtualDesk* desk = nullptr;
        const std::unique_ptr<ImageSource> source = openImageSource(options, markers, desk);
        testing::JumpingClock clock;
        if (c.source == SourceKind::Virtual) {
            ASSERT_NE(desk, nullptr);
            desk->setPacingClock(clock.pacingClock());
        } else {
            auto* video = dynamic_cast<VideoSource*>(source.get());
            ASSERT_NE(video, nullptr);
            video->setPacingClock(clock.pacingClock());
        }
        constexpr int kGrabs = 6;
        for (int k = 0; k < kGrabs; ++k) {
            source->grabFrame();
            clock.advance(kPassWorkSeconds);
        }
        if (c.framesPerSecond == 0.0) {
            EXPECT_TRUE(clock.sleeps().empty());
            continue;
        }
        ASSERT_EQ(clock.sleeps().size(), static_cast<size_t>(kGrabs - 1));
        for (double slept : clock.sleeps()) {
            EXPECT_NEAR(slept, 1.0 / c.framesPerSecond - kPassWorkSeconds, 1e-9);
        }
    }
}

}  // namespace
}  // namespace quorvex
