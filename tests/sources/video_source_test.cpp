// --video: folders in name order, single images, video files, looping,
// frames of another size, pacing and unreadable paths.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jumping_clock.h"
#include "sources/frame_pacer.h"
#include "sources/video_source.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

using testing::JumpingClock;
using testing::TempFolder;

// A BGR picture of one colour.
cv::Mat plainPicture(int width, int height, const cv::Scalar& bgr) {
    return cv::Mat(height, width, CV_8UC3, bgr);
}

cv::Vec3b pixel(const ImageSource& source, int row, int col) {
    return source.currentFrame().at<cv::Vec3b>(row, col);
}

// What opening `path` throws ("" and a failure when it opens).
std::string openingError(const std::string& path) {
    try {
        VideoSource source(path, false);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Three pictures written out of name order, a larger one among them, and a
// file that is not a picture.
TEST(VideoSource, FolderInNameOrderLoopedAtTheFirstSize) {
    TempFolder folder;
    folder.writeImage("b.png", plainPicture(16, 12, cv::Scalar(0, 200, 0)));
    folder.writeImage("c.png", plainPicture(40, 30, cv::Scalar(200, 0, 0)));
    folder.writeImage("a.png", plainPicture(16, 12, cv::Scalar(0, 0, 200)));
    folder.writeText("notes.txt", "not a picture\n");

    VideoSource source(folder.path(), false);
    EXPECT_EQ(VideoSource::Kind::ImageFolder, source.kind());
    EXPECT_EQ(3u, source.pictureCount());
    EXPECT_EQ(16, source.frameWidth());
    EXPECT_EQ(12, source.frameHeight());
    EXPECT_EQ(3, source.frameChannels());
    EXPECT_EQ(1, source.frameBytesPerChannel());
    EXPECT_EQ(cv::Vec3b(0, 0, 200), pixel(source, 0, 0));  // a.png, grabbed when opened

    const cv::Vec3b expected[] = {{0, 200, 0}, {200, 0, 0}, {0, 0, 200}, {0, 200, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const cv::Mat& frame = source.grabFrame();
        ASSERT_EQ(cv::Size(16, 12), frame.size());
        EXPECT_EQ(expected[i], pixel(source, 11, 15));
        EXPECT_EQ(expected[i], frame.at<cv::Vec3b>(0, 0));
    }
}

// Files store the top row first; the source stores it last.
TEST(VideoSource, SingleImageStoredBottomRowFirst) {
    TempFolder folder;
    cv::Mat picture = plainPicture(8, 6, cv::Scalar(255, 0, 0));
    picture.row(0).setTo(cv::Scalar(0, 0, 255));
    const std::string file = folder.writeImage("red-top.png", picture);

    VideoSource source(file, false);
    EXPECT_EQ(VideoSource::Kind::ImageFile, source.kind());
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        source.grabFrame();
        EXPECT_EQ(cv::Vec3b(0, 0, 255), pixel(source, 5, 3));
        EXPECT_EQ(cv::Vec3b(255, 0, 0), pixel(source, 0, 3));
    }
}

TEST(VideoSource, VideoFileLoopsAtItsOwnRate) {
    TempFolder folder;
    const std::string file = folder.file("clip.avi");
    const int levels[] = {20, 80, 140, 200};
    {
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 12.0,
                               cv::Size(64, 48));
        ASSERT_TRUE(writer.isOpened());
        for (int level : levels) {
            cv::Mat f = plainPicture(64, 48, cv::Scalar::all(level));
            f.rowRange(0, 8).setTo(cv::Scalar::all(255));  // a white band at the top
            writer.write(f);
        }
    }
    {
        VideoSource unpaced(file, false);
        EXPECT_EQ(0.0, unpaced.framesPerSecond());
    }
    VideoSource source(file, true);
    EXPECT_EQ(VideoSource::Kind::VideoFile, source.kind());
    EXPECT_NEAR(12.0, source.framesPerSecond(), 0.01);
    EXPECT_EQ(cv::Size(64, 48), cv::Size(source.frameWidth(), source.frameHeight()));
    for (int i = 0; i < 6; ++i) {  // opened on frame 1; then 2, 3, 4, 1, 2, 3
        if (i > 0) {
            source.grabFrame();
        }
        SCOPED_TRACE("frame " + std::to_string(i));
        const int level = levels[i % 4];
        EXPECT_NEAR(level, pixel(source, 10, 32)[1], 12);
        EXPECT_NEAR(255, pixel(source, 46, 32)[1], 12) << "top band must be stored last";
    }
}

TEST(VideoSource, PacesFoldersAndImagesAtThirtyFrames) {
    TempFolder folder;
    folder.writeImage("only.png", plainPicture(8, 8, cv::Scalar::all(90)));
    EXPECT_NEAR(30.0, VideoSource(folder.path(), true).framesPerSecond(), 1e-6);
    EXPECT_NEAR(30.0, VideoSource(folder.file("only.png"), true).framesPerSecond(), 1e-6);
}

// A rate given to the source (--fps) replaces a folder's, an image's and a
// video's own; the grabs keep it.
TEST(VideoSource, PacedAtAGivenRate) {
    TempFolder folder;
    folder.writeImage("a.png", plainPicture(8, 8, cv::Scalar::all(30)));
    folder.writeImage("b.png", plainPicture(8, 8, cv::Scalar::all(60)));
    const std::string clip = folder.file("clip.avi");
    {
        cv::VideoWriter writer(clip, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 12.0,
                               cv::Size(16, 16));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 3; ++i) {
            writer.write(plainPicture(16, 16, cv::Scalar::all(40 * i)));
        }
    }
    const struct {
        std::string path;
        double rate;
    } cases[] = {{folder.path(), 15.0}, {folder.file("a.png"), 60.0}, {clip, 24.0}, {clip, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.rate));
        VideoSource source(c.path, true, c.rate);
        EXPECT_DOUBLE_EQ(c.rate, source.framesPerSecond());
        JumpingClock clock;
        source.setPacingClock(clock.pacingClock());
        source.grabFrame();
        const double start = clock.now();
        for (int i = 0; i < 4; ++i) {
            source.grabFrame();
        }
        EXPECT_NEAR(clock.now() - start, 4.0 / c.rate, 1e-9);
    }
    EXPECT_EQ(0.0, VideoSource(clip, false, 24.0).framesPerSecond()) << "unpaced stays unpaced";
}

TEST(VideoSource, UnreadablePathsNameThePath) {
    TempFolder folder;
    const std::string emptyFolder = folder.file("empty");
    ASSERT_EQ(0, system(("mkdir " + emptyFolder).c_str()));
    folder.writeText("story.txt", "once upon a time\n");
    // A PNG signature followed by nothing decodable.
    folder.writeText("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {folder.file("missing.avi"), "no such file or folder"},
        {emptyFolder, "holds no images"},
        {folder.file("story.txt"), "not a readable video, image or folder of images"},
        {folder.file("broken.png"), "Could not read the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = openingError(c.path);
        EXPECT_NE(std::string::npos, message.find(c.path)) << message;
        EXPECT_NE(std::string::npos, message.find(c.says)) << message;
    }
}

// Paths that are not what they seem: the system's reason, or what kind of
// file it is, and never a wait on a pipe nobody writes to.
TEST(VideoSource, OddPathsSayWhatTheyAre) {
    TempFolder folder;
    const std::string loop = folder.file("loop.avi");
    ASSERT_EQ(0, symlink("loop.avi", loop.c_str()));
    const std::string dangling = folder.file("gone.avi");
    ASSERT_EQ(0, symlink("nowhere.avi", dangling.c_str()));
    const std::string pipe = folder.file("frames.pipe");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
    const std::string underAFile = folder.writeText("plain.txt", "text\n") + "/clip.avi";
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {loop, ": Too many levels of symbolic links."},
        {dangling, ": no such file or folder."},
        {pipe, ": it is a named pipe, not a video, image or folder of images."},
        {"/dev/null", ": it is a character device, not a video, image or folder of images."},
        {underAFile, ": Not a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ("Could not open " + c.path + c.says, openingError(c.path));
    }
}

// Runs `open` as a user the file permissions apply to (root reads anything)
// in a child process; the child's standard error holds what it wrote.
template <typename Open>
void runAsUnprivileged(Open open) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        std::fprintf(stderr, "could not drop privileges\n");
        std::_Exit(3);
    }
    try {
        open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thrown: %s\n", e.what());
        std::_Exit(1);
    }
    std::_Exit(0);
}

// A picture that may not be read: refused with the system's reason when
// named alone, left out of a folder with a warning that names it.
TEST(VideoSource, PicturesThatMayNotBeRead) {
    // The child is forked from here: it sees this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    ASSERT_EQ(0, chmod(folder.path().c_str(), 0755));  // the unprivileged user enters it
    folder.writeImage("a.png", plainPicture(8, 8, cv::Scalar::all(10)));
    const std::string locked = folder.writeImage("b.png", plainPicture(8, 8, cv::Scalar::all(99)));
    folder.writeImage("c.png", plainPicture(8, 8, cv::Scalar::all(200)));
    ASSERT_EQ(0, chmod(locked.c_str(), 0));
    const std::string shut = folder.file("shut");
    ASSERT_EQ(0, mkdir(shut.c_str(), 0));

    EXPECT_EXIT(runAsUnprivileged([&] { VideoSource source(locked, false); }),
                ::testing::ExitedWithCode(1),
                "thrown: Could not open " + locked + ": Permission denied\\.");
    EXPECT_EXIT(runAsUnprivileged([&] { VideoSource source(shut + "/clip.avi", false); }),
                ::testing::ExitedWithCode(1),
                "thrown: Could not open " + shut + "/clip.avi: Permission denied\\.");
    EXPECT_EXIT(runAsUnprivileged([&] { VideoSource source(shut, false); }),
                ::testing::ExitedWithCode(1),
                "thrown: Could not list the folder " + shut + ": Permission denied");
    // The other two still play, in order; the warning names the locked one.
    EXPECT_EXIT(
        runAsUnprivileged([&] {
            VideoSource source(folder.path(), false);
            if (source.pictureCount() != 2 || source.currentFrame().at<uchar>(0, 0) != 10 ||
                source.grabFrame().at<uchar>(0, 0) != 200) {
                std::fprintf(stderr, "wrong pictures\n");
                std::_Exit(2);
            }
        }),
        ::testing::ExitedWithCode(0),
        "quorvex: warning: left out of " + folder.path() + ": " + locked + ": Permission denied");

    std::vector<std::string> leftOut;
    const std::vector<std::string> listed = VideoSource::listImages(folder.path(), leftOut);
    if (geteuid() != 0) {
        EXPECT_EQ(2u, listed.size());
        EXPECT_EQ(std::vector<std::string>{locked + ": Permission denied"}, leftOut);
    }
}

// Links a folder holds that lead nowhere are named, next to the pictures.
TEST(VideoSource, FolderNamesLinksThatLeadNowhere) {
    TempFolder folder;
    folder.writeImage("a.png", plainPicture(8, 8, cv::Scalar::all(10)));
    folder.writeText("notes.txt", "not a picture, not worth a word\n");
    ASSERT_EQ(0, symlink("loop.png", folder.file("loop.png").c_str()));
    ASSERT_EQ(0, symlink("nowhere.png", folder.file("gone.png").c_str()));
    std::vector<std::string> leftOut;
    const std::vector<std::string> listed = VideoSource::listImages(folder.path(), leftOut);
    EXPECT_EQ(std::vector<std::string>{folder.file("a.png")}, listed);
    EXPECT_EQ(
        (std::vector<std::string>{folder.file("gone.png") + ": No such file or directory",
                                  folder.file("loop.png") + ": Too many levels of symbolic links"}),
        leftOut);
    ::testing::internal::CaptureStderr();
    VideoSource source(folder.path(), false);
    const std::string warned = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, source.pictureCount());
    EXPECT_NE(std::string::npos,
              warned.find("left out of " + folder.path() + ": " + folder.file("loop.png") +
                          ": Too many levels of symbolic links"))
        << warned;
}

// A raw MJPEG stream starts like a JPEG picture but plays as a video; a
// single JPEG picture, also one whose name is numbered like a series, stays
// one still picture.
TEST(VideoSource, MjpegStreamPlaysAsAVideo) {
    TempFolder folder;
    const int levels[] = {30, 120, 210};
    std::string stream;
    for (int level : levels) {
        std::vector<uchar> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", plainPicture(32, 24, cv::Scalar::all(level)), jpeg));
        stream.append(jpeg.begin(), jpeg.end());
    }
    const std::string file = folder.writeText("desk.mjpeg", stream);
    VideoSource source(file, false);
    EXPECT_EQ(VideoSource::Kind::VideoFile, source.kind());
    for (int i = 0; i < 4; ++i) {  // opened on frame 1; then 2, 3, 1
        if (i > 0) {
            source.grabFrame();
        }
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(levels[i % 3], pixel(source, 12, 16)[1], 8);
    }

    const std::string first =
        folder.writeImage("shot-0001.jpg", plainPicture(32, 24, cv::Scalar::all(40)));
    folder.writeImage("shot-0002.jpg", plainPicture(32, 24, cv::Scalar::all(220)));
    VideoSource still(first, false);
    EXPECT_EQ(VideoSource::Kind::ImageFile, still.kind());
    for (int i = 0; i < 3; ++i) {
        still.grabFrame();
        EXPECT_NEAR(40, pixel(still, 12, 16)[1], 8) << "call " << i;
    }
}

// A picture that vanishes from the folder while it plays is reported by name.
TEST(VideoSource, PictureGoneWhilePlaying) {
    TempFolder folder;
    folder.writeImage("1.png", plainPicture(8, 8, cv::Scalar::all(10)));
    const std::string second = folder.writeImage("2.png", plainPicture(8, 8, cv::Scalar::all(99)));
    VideoSource source(folder.path(), false);
    ASSERT_EQ(0, std::remove(second.c_str()));
    try {
        source.grabFrame();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("2.png")) << e.what();
    }
}

// Each wait returns at the next frame time: not earlier, not later, whatever
// the work between waits took (as long as it fits in a frame).
TEST(FramePacer, WaitsForEachFrameTime) {
    const struct {
        double rate;
        double workSeconds;  // between two waits
    } cases[] = {{50.0, 0.0}, {50.0, 0.005}, {30.0, 0.03}, {240.0, 0.001}, {1.0, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " fps, " << c.workSeconds << " s work");
        JumpingClock clock;
        FramePacer pacer(c.rate, clock.pacingClock());
        pacer.wait();  // the first returns at once and starts the schedule
        const double start = clock.now();
        EXPECT_TRUE(clock.sleeps().empty());
        for (int frame = 1; frame <= 6; ++frame) {
            clock.advance(c.workSeconds);
            pacer.wait();
            EXPECT_NEAR(clock.now() - start, frame / c.rate, 1e-9) << "frame " << frame;
        }
    }
}

// A frame a little late keeps the schedule; one more than a frame behind
// restarts it from now, with no burst of frames to catch up.
TEST(FramePacer, FallingBehindDoesNotBurst) {
    JumpingClock clock;
    FramePacer pacer(50.0, clock.pacingClock());
    pacer.wait();
    const double start = clock.now();
    clock.advance(0.03);  // 10 ms past the first frame time
    pacer.wait();
    EXPECT_TRUE(clock.sleeps().empty()) << "late: returns at once";
    pacer.wait();
    EXPECT_NEAR(clock.now() - start, 0.04, 1e-9) << "the second frame time, as scheduled";

    clock.advance(0.12);  // several frames missed
    const double late = clock.now();
    pacer.wait();
    EXPECT_EQ(clock.now(), late) << "returns at once";
    pacer.wait();
    pacer.wait();
    EXPECT_NEAR(clock.now() - late, 0.04, 1e-9) << "two full frames after, not a burst";
}

TEST(FramePacer, OffWhenRateIsNotPositive) {
    for (double rate : {0.0, -5.0, std::nan("")}) {
        JumpingClock clock;
        FramePacer pacer(rate, clock.pacingClock());
        EXPECT_FALSE(pacer.enabled()) << rate;
        EXPECT_EQ(0.0, pacer.framesPerSecond()) << rate;
        pacer.wait();
        pacer.wait();
        EXPECT_TRUE(clock.sleeps().empty()) << rate;
    }
}

}  // namespace
}  // namespace quorvex
