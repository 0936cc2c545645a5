// The image source the options ask for, and what the player is told when the
// camera does not start.
#include <gtest/gtest.h>
#include <opencv2/core/utils/logger.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/source_factory.h"
#include "sources/image_source.h"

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
