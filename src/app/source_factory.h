// Opens the image source the start-up options ask for.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "app/options.h"

namespace quorvex {

class ImageSource;
class VirtualDesk;

// A camera that could not be opened; what() is the message to show.
class CameraUnavailable : public std::runtime_error {
  public:
    explicit CameraUnavailable(const std::string& text) : std::runtime_error(text) {}
};

// The camera (default), a video/picture folder, or the virtual desk. Sets
// `desk` to the virtual desk when that is the source, else to null. Throws
// std::runtime_error with the message to show when the source cannot open;
// for the camera, CameraUnavailable with cameraFailureText of the camera's
// own message.
// Quiets the capture library's log first (quietCaptureLog). The virtual desk
// lays out the cards of markerFile.
std::unique_ptr<ImageSource> openImageSource(const Options& options, const std::string& markerFile,
                                             VirtualDesk*& desk);

// The message for a camera that failed to start: `reason` (the camera's own
// designed text) first, then which camera was tried (cameraIndex as given
// with --camera; -1 for the first one found) and how to play without one.
std::string cameraFailureText(int cameraIndex, const std::string& reason);

// The environment variable that sets the capture library's log level; when
// it is not set, the log is silenced: its warnings about back ends that were
// tried and failed say nothing a player can act on, and the game names the
// failure itself.
constexpr const char* kCaptureLogVariable = "OPENCV_LOG_LEVEL";
void quietCaptureLog();

}  // namespace quorvex
