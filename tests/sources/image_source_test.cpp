// The frame contract every source shares: bottom row first, the pixel depth
// table, the set-up failures' messages.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <stdexcept>
#include <string>

#include "sources/camera_source.h"
#include "sources/image_source.h"

namespace quorvex {
namespace {

// A source whose frame the test sets, to read its dimensions.
class SetFrameSource : public ImageSource {
  public:
    explicit SetFrameSource(const cv::Mat& first) {
        frame = first;
        readDimensions();
    }
    bool isLive() const override { return false; }
    const cv::Mat& grabFrame() override { return frame; }
    using ImageSource::readDimensions;
    void setFrame(const cv::Mat& m) { frame = m; }
};

TEST(ImageSource, DepthTable) {
    struct Case {
        int depth;
        int bytes;  // 0: refused
    };
    const Case cases[] = {{CV_8U, 1},  {CV_8S, 1},  {CV_16U, 2}, {CV_16S, 2},
                          {CV_32S, 4}, {CV_32F, 4}, {CV_64F, 8}, {CV_16F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(cv::depthToString(c.depth));
        SetFrameSource source(cv::Mat(2, 3, CV_8UC1));
        source.setFrame(cv::Mat(7, 5, CV_MAKETYPE(c.depth, 2)));
        if (c.bytes > 0) {
            source.readDimensions();
            EXPECT_EQ(c.bytes, source.frameBytesPerChannel());
            EXPECT_EQ(2, source.frameChannels());
        } else {
            try {
                source.readDimensions();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ("Unknown image depth.", e.what());
            }
        }
        // Width and height are taken before the depth is judged.
        EXPECT_EQ(5, source.frameWidth());
        EXPECT_EQ(7, source.frameHeight());
    }
}

TEST(ImageSource, NoFrameNoDimensions) {
    try {
        StillSource source{cv::Mat()};
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Could not initialize image dimensions.", e.what());
    }
}

// A picture whose top row is red (as a file or camera gives it) ends up with
// the red row last; a picture already in storage order is kept as it is.
TEST(StillSource, TurnsFilePicturesUpsideDownOnce) {
    cv::Mat picture(3, 4, CV_8UC3, cv::Scalar(255, 0, 0));
    picture.row(0).setTo(cv::Scalar(0, 0, 255));
    struct Case {
        StillSource::RowOrder order;
        int redRow;
        const char* name;
    };
    const Case cases[] = {{StillSource::RowOrder::TopRowFirst, 2, "top row first"},
                          {StillSource::RowOrder::BottomRowFirst, 0, "bottom row first"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StillSource source(picture, c.order);
        EXPECT_FALSE(source.isLive());
        // Every grab serves the same picture, turned once only.
        for (int grab = 0; grab < 2; ++grab) {
            const cv::Mat& frame = source.grabFrame();
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(r == c.redRow, frame.at<cv::Vec3b>(r, 3) == cv::Vec3b(0, 0, 255))
                    << "grab " << grab << ", row " << r;
            }
            EXPECT_EQ(frame.data, source.currentFrame().data);
        }
    }
}

TEST(CameraSource, MissingCameraFailsWithItsMessage) {
    try {
        CameraSource camera(99);
        ADD_FAILURE() << "camera 99 opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Camera could not be initialized properly.", e.what());
    }
}

}  // namespace
}  // namespace quorvex
