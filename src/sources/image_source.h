// Where camera frames come from. Inside the program every frame is stored
// bottom row first: each source turns a grabbed frame upside down once, into a
// buffer it reuses, so that row 0 is the bottom of the scene.
#pragma once

#include <opencv2/core/mat.hpp>

namespace quorvex {

class ImageSource {
  public:
    virtual ~ImageSource();
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // True when each grab may give a new frame; false for a source that
    // serves one picture again and again.
    virtual bool isLive() const = 0;
    // Fetches the next frame (stored bottom row first) into `frame` and
    // returns it. Throws std::runtime_error("Could not query frame from camera.")
    // when no frame comes.
    virtual const cv::Mat& grabFrame() = 0;
    // The pace its frames come at, frames a second; 0 when the source does
    // not know it (a camera: the rate a webcam states is the one it was set
    // to, not the one it keeps in dim light).
    virtual double framesPerSecond() const { return 0.0; }

    // The frame grabbed last, without grabbing.
    const cv::Mat& currentFrame() const { return frame; }

    int frameWidth() const { return width; }
    int frameHeight() const { return height; }
    int frameChannels() const { return channels; }
    int frameBytesPerChannel() const { return bytesPerChannel; }

    // Bytes of one channel value for an OpenCV depth (CV_8U ... CV_64F); 0 for
    // a depth no source accepts.
    static int bytesPerChannelOf(int cvDepth);

  protected:
    ImageSource() = default;
    // Reads width, height, depth and channels of `frame`; throws
    // "Could not initialize image dimensions." / "Unknown image depth.".
    void readDimensions();

    cv::Mat frame;  // the frame grabbed last, bottom row first

  private:
    int width = 0;
    int height = 0;
    int channels = 0;
    int bytesPerChannel = 0;
};

// Serves one picture held in memory, again and again. For tools and tests
// that feed the tracker pictures from files or from a renderer.
class StillSource : public ImageSource {
  public:
    // How the rows of a given picture are ordered: TopRowFirst as image files
    // and cameras deliver them (turned upside down once here), BottomRowFirst
    // as the program stores frames (taken as they are).
    enum class RowOrder { TopRowFirst, BottomRowFirst };

    // Throws like any source when the picture is empty or of unknown depth.
    explicit StillSource(const cv::Mat& picture, RowOrder order = RowOrder::TopRowFirst);

    bool isLive() const override { return false; }
    const cv::Mat& grabFrame() override { return frame; }
};

}  // namespace quorvex
