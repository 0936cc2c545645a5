#include "app/source_factory.h"

#include "tracking/camera_source.h"
#include "tracking/video_source.h"
#include "tracking/virtual_desk.h"

namespace quorvex {

std::unique_ptr<ImageSource> openImageSource(const Options& options, const std::string& markerFile,
                                             VirtualDesk*& desk) {
    desk = nullptr;
    switch (options.source) {
        case SourceKind::Video:
            return std::make_unique<VideoSource>(options.videoPath, !options.unpaced);
        case SourceKind::Virtual: {
            // The desk shows the markers the game knows, from the same file.
            auto virtualDesk =
                std::make_unique<VirtualDesk>(markerFile, !options.unpaced, options.focalPx);
            desk = virtualDesk.get();
            return virtualDesk;
        }
        case SourceKind::Camera:
        default:
            return std::make_unique<CameraSource>(options.cameraIndex);
    }
}

}  // namespace quorvex
