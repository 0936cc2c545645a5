// The frame contract every source shares: bottom row first, packed copies in
// one buffer, still sources copied once, the pixel depth table.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tracking/camera_source.h"
#include "tracking/image_source.h"

namespace quorvex {
namespace {

// Serves prepared frames (already in storage order) one per grab, cycling.
class ScriptedSource : public ImageSource {
  public:
    ScriptedSource(std::vector<cv::Mat> frames, bool live) : script(std::move(frames)), live(live) {
        // Opening peeks at the first frame; the first frameData() serves it.
        grabFrame();
        readDimensions();
        grabs = 0;
        next = 0;
    }
    bool isLive() const override { return live; }
    const cv::Mat& grabFrame() override {
        frame = script[next % script.size()];
        ++next;
        ++grabs;
        return frame;
    }
    using ImageSource::readDimensions;
    void setFrame(const cv::Mat& m) { frame = m; }

    int grabs = 0;

  private:
    std::vector<cv::Mat> script;
    size_t next = 0;
    bool live;
};

// A frame of `type` whose every byte differs from its neighbours, cut out of
// a wider picture so that its rows are padded.
cv::Mat paddedFrame(int width, int height, int type, int seed) {
    cv::Mat wide(height, width + 3, type);
    unsigned char* bytes = wide.data;
    for (size_t i = 0; i < wide.total() * wide.elemSize(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + seed);
    }
    return wide(cv::Rect(1, 0, width, height));
}

void expectPacked(const unsigned char* data, const cv::Mat& frame) {
    const size_t rowBytes = frame.cols * frame.elemSize();
    for (int r = 0; r < frame.rows; ++r) {
        ASSERT_EQ(0, std::memcmp(data + r * rowBytes, frame.ptr(r), rowBytes)) << "row " << r;
    }
}

TEST(ImageSource, PacksPaddedRowsOfEveryDepth) {
    const int types[] = {CV_8UC3, CV_8SC1, CV_16UC1, CV_16SC3, CV_32SC2, CV_32FC3, CV_64FC1};
    for (int type : types) {
        SCOPED_TRACE(cv::typeToString(type));
        const cv::Mat f = paddedFrame(5, 4, type, 3);
        ASSERT_FALSE(f.isContinuous());
        ScriptedSource source({f}, true);
        EXPECT_EQ(5, source.frameWidth());
        EXPECT_EQ(4, source.frameHeight());
        EXPECT_EQ(f.channels(), source.frameChannels());
        EXPECT_EQ(static_cast<int>(f.elemSize1()), source.frameBytesPerChannel());
        expectPacked(source.frameData(), f);
    }
}

TEST(ImageSource, LiveSourceGrabsEveryCallIntoOneBuffer) {
    const cv::Mat first = paddedFrame(6, 3, CV_8UC3, 1);
    const cv::Mat second = paddedFrame(6, 3, CV_8UC3, 100);
    ScriptedSource source({first, second}, true);
    const unsigned char* a = source.frameData();
    expectPacked(a, first);
    const unsigned char* b = source.frameData();
    EXPECT_EQ(a, b) << "the packed buffer must be allocated once";
    expectPacked(b, second);
    EXPECT_EQ(2, source.grabs);
    EXPECT_EQ(second.data, source.currentFrame().data);
}

TEST(ImageSource, StillSourceIsCopiedOnce) {
    const cv::Mat first = paddedFrame(6, 3, CV_8UC3, 1);
    const cv::Mat second = paddedFrame(6, 3, CV_8UC3, 100);
    ScriptedSource source({first, second}, false);
    const unsigned char* a = source.frameData();
    const unsigned char* b = source.frameData();
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, source.grabs);
    expectPacked(b, first);
}

TEST(ImageSource, RefusesAFrameOfAnotherSizeOrType) {
    const cv::Mat first(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    const cv::Mat cases[] = {
        cv::Mat(8, 6, CV_8UC3, cv::Scalar::all(9)),   // taller: would read past the copy
        cv::Mat(4, 9, CV_8UC3, cv::Scalar::all(9)),   // wider
        cv::Mat(4, 6, CV_8UC1, cv::Scalar::all(9)),   // fewer channels: would read past the frame
        cv::Mat(4, 6, CV_16UC3, cv::Scalar::all(9)),  // deeper
    };
    for (const cv::Mat& other : cases) {
        SCOPED_TRACE(std::to_string(other.cols) + "x" + std::to_string(other.rows) + " " +
                     cv::typeToString(other.type()));
        ScriptedSource source({first, other}, true);
        source.frameData();
        EXPECT_THROW(source.frameData(), std::runtime_error);
    }
}

TEST(ImageSource, DepthTable) {
    struct Case {
        int depth;
        int bytes;  // 0: refused
    };
    const Case cases[] = {{CV_8U, 1},  {CV_8S, 1},  {CV_16U, 2}, {CV_16S, 2},
                          {CV_32S, 4}, {CV_32F, 4}, {CV_64F, 8}, {CV_16F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(cv::depthToString(c.depth));
        ScriptedSource source({cv::Mat(2, 3, CV_8UC1)}, true);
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
        const unsigned char* data = source.frameData();
        for (int r = 0; r < 3; ++r) {
            const unsigned char* px = data + r * 4 * 3;
            const bool red = px[0] == 0 && px[1] == 0 && px[2] == 255;
            EXPECT_EQ(r == c.redRow, red) << "row " << r;
            EXPECT_EQ(r == c.redRow, source.currentFrame().at<cv::Vec3b>(r, 3)[2] == 255);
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
