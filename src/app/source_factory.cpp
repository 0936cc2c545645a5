/*
 * Opens the one image source the options name, and words the failure when a camera cannot start.
 * The capture log is quieted before any source is built. Video and camera sources are handed over
 * as built; the virtual desk is first given its light and lens and made to grab a frame with them.
 */
#include "app/source_factory.h"

#include <opencv2/core/utils/logger.hpp>

#include <cstdlib>
#include <stdexcept>

#include "sources/camera_source.h"
#include "sources/video_source.h"
#include "sources/virtual_desk.h"

namespace quorvex {

// Index -1 reads as camera 0 with a hint at --camera N; index 2 reads as camera 2 (--camera 2).
std::string cameraFailureText(int cameraIndex, const std::string& reason) {
    const std::string tried = cameraIndex < 0
                                  ? "camera 0, the first one (--camera N picks another)"
                                  : "camera " + std::to_string(cameraIndex) + " (--camera " +
                                        std::to_string(cameraIndex) + ")";
    return reason + "\n\nTried: " + tried +
           ".\nTo play without a camera: --virtual for the built-in desk, or --video FILE for "
           "a recording.";
}

void quietCaptureLog() {
    // Only an unset variable silences the log; one that is set, even to nothing, leaves the level
    // alone.
    if (std::getenv(kCaptureLogVariable) == nullptr) {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    }
}

std::unique_ptr<ImageSource> openImageSource(const Options& options, const std::string& markerFile,
                                             VirtualDesk*& desk) {
    // Cleared first, so a source that fails to open leaves it null.
    desk = nullptr;
    quietCaptureLog();
    switch (options.source) {
        case SourceKind::Video:
            return std::make_unique<VideoSource>(options.videoPath, !options.unpaced,
                                                 options.framesPerSecond);
        case SourceKind::Virtual: {
            // The desk shows the markers the game knows, from the same file.
            const double deskRate = options.framesPerSecond > 0 ? options.framesPerSecond
                                                                : VirtualDesk::kFramesPerSecond;
            auto virtualDesk = std::make_unique<VirtualDesk>(markerFile, !options.unpaced,
                                                             options.focalPx, deskRate);
            // The first frame again, in the room's light: the menu tracks
            // it, and a table card found there in another light would be
            // followed into the game.
            virtualDesk->setLight(options.light);
            virtualDesk->setLens(options.lensK1, options.lensK2);
            virtualDesk->setTime(0.0);
            virtualDesk->grabFrame();
            // Taken before the return passes ownership on. The pointer owns nothing and is valid
            // only while the returned source lives.
            desk = virtualDesk.get();
            return virtualDesk;
        }
        case SourceKind::Camera:
        default:
            try {
                return std::make_unique<CameraSource>(options.cameraIndex);
            } catch (const std::runtime_error& failure) {
                // CameraUnavailable is itself a runtime_error, so a caller that tells the two
                // apart must catch it first.
                throw CameraUnavailable(cameraFailureText(options.cameraIndex, failure.what()));
            }
    }
}

}  // namespace quorvex
