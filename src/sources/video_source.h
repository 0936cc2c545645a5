// Frames from a video file, one image file or a folder of images, looped, at
// a camera's pace. Selected with --video PATH in place of the camera.
#pragma once

#include <opencv2/videoio.hpp>
#include <string>
#include <utility>
#include <vector>

#include "sources/frame_pacer.h"
#include "sources/image_source.h"

namespace quorvex {

class VideoSource : public ImageSource {
  public:
    enum class Kind { VideoFile, ImageFile, ImageFolder };

    // Opens `path` and grabs its first frame, whose size and depth hold for
    // the whole run: a later picture of another size is scaled to it. Paced
    // at framesPerSecond when it is above 0, else at the video's own frame
    // rate (30 per second when the file does not say, and for images);
    // `paced` false delivers frames as fast as they are asked for. A file the
    // video reader plays as more than one frame is a video even when its
    // first bytes are a picture's (a raw MJPEG stream). Pictures of a folder
    // that cannot be looked at are named in a warning on standard error.
    // Throws std::runtime_error naming the path and the system's reason when
    // it is neither a readable video, image nor folder holding images; a
    // named pipe or a device is refused unread.
    explicit VideoSource(const std::string& path, bool paced = true, double framesPerSecond = 0.0);
    ~VideoSource() override;

    // Every grab moves on to the next frame (a single image is served again,
    // unchanged, at the same pace).
    bool isLive() const override { return true; }
    // Waits for the next frame time, then stores the next frame upside down
    // in `frame`. After the last frame the first one follows. Throws
    // std::runtime_error naming the file when a frame cannot be read.
    const cv::Mat& grabFrame() override;

    Kind kind() const { return sourceKind; }
    // Frames per second of the pacing; 0 when unpaced.
    double framesPerSecond() const override { return pacer.framesPerSecond(); }
    // The clock the pacing waits on (tests give one that jumps).
    void setPacingClock(PacingClock clock) { pacer.setClock(std::move(clock)); }
    // Number of pictures in a folder (1 for an image; 0 for a video).
    size_t pictureCount() const { return files.size(); }

    // The image files of a folder (those OpenCV can decode, judged by their
    // first bytes), full paths sorted by file name. Sub-folders are not
    // searched. Throws std::runtime_error when the folder cannot be listed.
    static std::vector<std::string> listImages(const std::string& folder);
    // The same; `leftOut` gets "PATH: reason" for each entry that could not
    // be looked at (a file that may not be read, a link in a loop or to
    // nothing), sorted. Files that are not pictures are not listed there.
    static std::vector<std::string> listImages(const std::string& folder,
                                               std::vector<std::string>& leftOut);

    // Frame rate used for image files and folders, and for videos that do
    // not state theirs.
    static constexpr double kDefaultFramesPerSecond = 30.0;

  private:
    void readPicture(const std::string& file);
    void readVideoFrame();
    void storeRaw(const std::string& name);

    std::string path;
    Kind sourceKind = Kind::ImageFile;
    std::vector<std::string> files;  // pictures of a folder, or the one image
    size_t nextFile = 0;
    cv::VideoCapture capture;
    cv::Mat raw;      // decoded frame, top row first
    cv::Mat resized;  // raw scaled to the first frame's size when it differs
    cv::Size firstSize;
    int firstType = -1;
    bool resizeReported = false;
    FramePacer pacer{0.0};
};

}  // namespace quorvex
