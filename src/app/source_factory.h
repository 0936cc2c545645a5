// Opens the image source the start-up options ask for.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"

namespace quorvex {

class ImageSource;
class VirtualDesk;

// The camera (default), a video/picture folder, or the virtual desk. Sets
// `desk` to the virtual desk when that is the source, else to null. Throws
// std::runtime_error with the message to show when the source cannot open.
// The virtual desk lays out the cards of markerFile.
std::unique_ptr<ImageSource> openImageSource(const Options& options, const std::string& markerFile,
                                             VirtualDesk*& desk);

}  // namespace quorvex
