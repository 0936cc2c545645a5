// The tools' reader of pictures, folders, videos and raw MJPEG streams: every
// input it cannot use is named with the reason, and nothing but regular files
// and folders is opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "frame_inputs.h"
#include "temp_folder.h"

namespace quorvex {
namespace {

using testing::TempFolder;
using tools::FrameInputOptions;

// Runs the frame reader on real files in a temporary folder and compares what it hands to its
// callback, what it returns and what it writes to stderr. readInput gathers all three in one
// record. The test pictures are flat greys whose level gives their number, so order and identity
// can be told even after JPEG compression. The tests separate entries that are merely skipped,
// which leave the result true, from pictures or inputs that cannot be read, which make it false.
// Permissions are tested in a child process when the tests run as root, with the outcome sent back
// through a pipe.
struct Read {
    bool ok = false;
    std::vector<cv::Mat> pictures;
    std::vector<std::string> files;
    std::vector<long> frames;
    std::string errors;
};

// With the default rate of 0 the reader delivers each frame, as the stream test below relies on.
Read readInput(const std::string& input, double picturesPerSecond = 0.0) {
    Read read;
    ::testing::internal::CaptureStderr();
    read.ok =
        tools::readFrameInput(input, FrameInputOptions{"tool", picturesPerSecond},
                              [&read](const cv::Mat& picture, const std::string& file, long frame) {
                                  // Copying a cv::Mat shares its pixels, so the clone keeps this
                                  // picture intact even if the reader reuses its buffer for the
                                  // next one.
                                  read.pictures.push_back(picture.clone());
                                  read.files.push_back(file);
                                  read.frames.push_back(frame);
                              });
    // This also ends the capture begun before the call, so stderr works normally again for the
    // rest of the test.
    read.errors = ::testing::internal::GetCapturedStderr();
    return read;
}

// A picture whose grey level tells its number.
cv::Mat numbered(int number) {
    // Number 0 gives grey 20 and number 5 gives 220. From 6 on the sum passes 255 and is clipped,
    // so such pictures could no longer be told apart.
    return cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(20 + 40 * number));
}

std::vector<unsigned char> jpegOf(const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(cv::imencode(".jpg", picture, bytes));
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps the bytes unchanged, and the file is closed on return, so the reader sees
    // it complete.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

int greyOf(const cv::Mat& picture) {
    // One channel is enough because numbered() sets all three alike; averaging and rounding even
    // out small compression errors.
    return static_cast<int>(std::lround(cv::mean(picture)[0]));
}

TEST(FrameInputs, NamesWhatAFolderHoldsBesidesPictures) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("in"));
    folder.writeImage("in/b.png", numbered(1));
    folder.writeImage("in/d.png", numbered(2));
    folder.writeText("in/notes.txt", "not a picture");
    // Has a picture's extension but not its content, so the name alone must not be enough to
    // accept it.
    folder.writeText("in/fake.png", "not a picture either");
    std::filesystem::create_directory(folder.file("in/more"));
    // A relative link target is resolved from the link's own folder, so this link points at itself
    // and following it fails.
    std::filesystem::create_symlink("loop.png", folder.file("in/loop.png"));
    std::filesystem::create_symlink("gone.png", folder.file("in/dangling.png"));
    // Opening a FIFO for reading normally waits for a writer, so the reader has to check the file
    // type before it opens anything.
    ASSERT_EQ(::mkfifo(folder.file("in/pipe.png").c_str(), 0600), 0);
    const Read read = readInput(folder.file("in"));
    // Skipped entries do not make the folder count as failed.
    EXPECT_TRUE(read.ok) << read.errors;
    ASSERT_EQ(read.pictures.size(), 2u) << read.errors;
    EXPECT_EQ(greyOf(read.pictures[0]), 60);
    EXPECT_EQ(greyOf(read.pictures[1]), 100);
    const std::string in = folder.file("in") + "/";
    const char* named[][2] = {
        {"notes.txt", "not a picture"},
        {"fake.png", "not a picture"},
        {"more", "a folder"},
        {"loop.png", "Too many levels of symbolic links"},
        {"dangling.png", "no such file or folder"},
        {"pipe.png", "not a regular file (a FIFO)"},
    };
    for (const auto& entry : named) {
        // Each line is searched for on its own, so the order of the messages is left open.
        const std::string line = "tool: skipping " + in + entry[0] + ": " + entry[1];
        EXPECT_NE(read.errors.find(line), std::string::npos) << line << "\n" << read.errors;
    }
}

// A picture that does not decode is named and the folder counts as not
// wholly read, but the pictures after it are still read: one bad file among
// many costs that picture only.
TEST(FrameInputs, AFolderWithAPictureThatDoesNotDecode) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("in"));
    folder.writeImage("in/a.png", numbered(1));
    std::vector<unsigned char> cut = jpegOf(numbered(2));
    cut.resize(40);  // the header says JPEG, the rest is missing
    writeBytes(folder.file("in/b.jpg"), cut);
    folder.writeImage("in/c.png", numbered(3));
    const Read read = readInput(folder.file("in"));
    // Unlike the skipped entries of the previous test, a broken picture turns the result false.
    EXPECT_FALSE(read.ok);
    ASSERT_EQ(read.pictures.size(), 2u) << read.errors;
    // Index 1 is number 3, because b.jpg delivers nothing: 20 + 40 * 3 = 140.
    EXPECT_EQ(greyOf(read.pictures[1]), 140) << "the picture after the bad one";
    EXPECT_NE(
        read.errors.find("tool: cannot read " + folder.file("in/b.jpg") + ": not a readable image"),
        std::string::npos)
        << read.errors;
}

TEST(FrameInputs, RefusesWhatItCannotOpenWithTheReason) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("empty"));
    // Makes the folder hold a file but no image, so the refusal is about images and not about an
    // empty folder.
    folder.writeText("empty/notes.txt", "no pictures here");
    std::filesystem::create_symlink("loop.png", folder.file("loop.png"));
    ASSERT_EQ(::mkfifo(folder.file("pipe.mjpeg").c_str(), 0600), 0);
    folder.writeText("notes.txt", "not a picture");
    const struct {
        std::string input;
        const char* reason;
    } cases[] = {
        {folder.file("missing.png"), "no such file or folder"},
        {folder.file("loop.png"), "Too many levels of symbolic links"},
        // Opening a FIFO would wait for a writer: the test would hang.
        {folder.file("pipe.mjpeg"), "not a regular file (a FIFO)"},
        {folder.file("notes.txt"), "not a readable image, folder of images or video"},
        {folder.file("empty"), "the folder holds no images"},
    };
    for (const auto& c : cases) {
        const Read read = readInput(c.input);
        EXPECT_FALSE(read.ok) << c.input;
        // A refused input must not have delivered anything before the refusal.
        EXPECT_TRUE(read.pictures.empty()) << c.input;
        const std::string line = "tool: cannot read " + c.input + ": " + c.reason;
        EXPECT_NE(read.errors.find(line), std::string::npos) << line << "\n" << read.errors;
    }
}

// readInput in a child process that runs as the unprivileged user "nobody"
// (root may read every file); only the pictures' count, the result and the
// messages come back.
Read readAsNobody(const std::string& input) {
    constexpr uid_t kNobody = 65534;
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    // The child works on its own copy of memory, so its result can only come back through the pipe
    // and the exit status.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        const Read read = readInput(input);
        // The count stands alone on the first line and the messages follow, as in "1", a newline,
        // then "tool: skipping ...".
        const std::string report = std::to_string(read.pictures.size()) + "\n" + read.errors;
        // The exit status tells the outcomes apart: 0 and 1 are the reader's true and false, 2 a
        // failed change of user, 3 a report not fully written.
        const bool written = ::write(pipeEnds[1], report.data(), report.size()) ==
                             static_cast<ssize_t>(report.size());
        ::_exit(written ? (read.ok ? 0 : 1) : 3);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // while the parent waits for it. The end only comes because the parent has closed its own
    // write end.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    Read read;
    // Only 0 and 1 are answers from the reader; anything else means the helper itself failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "child status " << status;
    read.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const size_t newline = report.find('\n');
    // These are empty pictures that carry only the count, so callers must not look at their
    // pixels. Without a newline the count is 0 and the whole report is kept as the messages.
    read.pictures.resize(newline == std::string::npos ? 0 : std::stoul(report.substr(0, newline)));
    read.errors = newline == std::string::npos ? report : report.substr(newline + 1);
    return read;
}

TEST(FrameInputs, NamesAPictureItHasNoPermissionToRead) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("in"));
    folder.writeImage("in/a.png", numbered(1));
    folder.writeImage("in/b.png", numbered(2));
    // The empty name stands for the temporary folder itself. Another user needs search permission
    // on both folders to reach the pictures.
    for (const char* open : {"", "in"}) {
        ASSERT_EQ(::chmod(folder.file(open).c_str(), 0755), 0);
    }
    ASSERT_EQ(::chmod(folder.file("in/a.png").c_str(), 0644), 0);
    // Mode 0 shuts out the owner as well, so the test also works without root.
    ASSERT_EQ(::chmod(folder.file("in/b.png").c_str(), 0), 0);
    const auto read = [](const std::string& input) {
        // Root is not stopped by the permission bits, so only then is the child with the other
        // user needed.
        return ::geteuid() == 0 ? readAsNobody(input) : readInput(input);
    };
    const Read all = read(folder.file("in"));
    EXPECT_TRUE(all.ok) << all.errors;
    EXPECT_EQ(all.pictures.size(), 1u) << all.errors;
    EXPECT_NE(all.errors.find("skipping " + folder.file("in/b.png") + ": Permission denied"),
              std::string::npos)
        << all.errors;
    // The same file that is skipped inside a folder is an error when it is the input itself.
    const Read alone = read(folder.file("in/b.png"));
    EXPECT_FALSE(alone.ok);
    EXPECT_NE(alone.errors.find("cannot read " + folder.file("in/b.png") + ": Permission denied"),
              std::string::npos)
        << alone.errors;
}

// A webcam's raw MJPEG stream: JPEG pictures back to back. A comment segment
// that holds the bytes of an end and a start marker must not split a picture,
// and bytes between pictures are passed over.
TEST(FrameInputs, SplitsARawMjpegStream) {
    const std::string junk = "\r\n--frame\r\n";  // what a saved multipart stream leaves
    std::vector<unsigned char> stream;
    std::vector<std::vector<unsigned char>> pictures;
    for (int i = 0; i < 5; ++i) {
        std::vector<unsigned char> jpeg = jpegOf(numbered(i));
        if (i == 2) {
            const std::vector<unsigned char> comment = {0xFF, 0xFE, 0x00, 0x08, 0xFF,
                                                        0xD9, 0xFF, 0xD8, 0xFF, 0x00};
            // Two bytes in is just behind the start marker that opens a JPEG, where further
            // segments may stand.
            jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
        }
        // Stored with the comment segment but without the junk added below, which is how the
        // splitter has to return it.
        pictures.push_back(jpeg);
        stream.insert(stream.end(), jpeg.begin(), jpeg.end());
        if (i == 1) {
            stream.insert(stream.end(), junk.begin(), junk.end());
        }
    }
    // Half a picture has no end marker; placed last, it makes the stream stop in the middle of a
    // picture.
    std::vector<unsigned char> cut = jpegOf(numbered(5));
    cut.resize(cut.size() / 2);
    stream.insert(stream.end(), cut.begin(), cut.end());

    std::istringstream in(std::string(stream.begin(), stream.end()));
    tools::MjpegSplitter splitter(in);
    std::vector<unsigned char> jpeg;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(splitter.next(jpeg)) << "picture " << i;
        // Compared byte for byte: the splitter may neither shorten a picture nor let junk into it.
        EXPECT_EQ(jpeg, pictures[i]) << "picture " << i;
        EXPECT_EQ(greyOf(cv::imdecode(jpeg, cv::IMREAD_COLOR)), 20 + 40 * i) << "picture " << i;
    }
    // The unfinished rest is still handed out as it is, and only the call after it reports the
    // end.
    ASSERT_TRUE(splitter.next(jpeg)) << "the cut-off picture";
    EXPECT_EQ(jpeg, cut);
    EXPECT_FALSE(splitter.next(jpeg));

    // Read as an input: every frame in order, with its index.
    TempFolder folder;
    // The cut picture is the last thing in the stream, so shortening by its size leaves just the
    // five whole ones.
    stream.resize(stream.size() - cut.size());
    writeBytes(folder.file("clip.mjpeg"), stream);
    const Read read = readInput(folder.file("clip.mjpeg"));
    EXPECT_TRUE(read.ok) << read.errors;
    ASSERT_EQ(read.pictures.size(), 5u) << read.errors;
    for (int i = 0; i < 5; ++i) {
        // Greys are 40 apart, so a tolerance of 2 allows for decoding differences without
        // mistaking one frame for another.
        EXPECT_NEAR(greyOf(read.pictures[i]), 20 + 40 * i, 2) << "frame " << i;
        EXPECT_EQ(read.frames[i], i);
        EXPECT_EQ(read.files[i], folder.file("clip.mjpeg"));
    }
}

// A stream states no frame rate: a webcam's 30 a second is assumed, so 3
// pictures a second are every tenth frame.
TEST(FrameInputs, TakesAFewPicturesASecondOfAnMjpegStream) {
    std::vector<unsigned char> stream;
    for (int i = 0; i < 25; ++i) {
        // The remainder keeps the numbers within 0 to 5, where numbered() still gives distinct
        // greys.
        const std::vector<unsigned char> jpeg = jpegOf(numbered(i % 6));
        stream.insert(stream.end(), jpeg.begin(), jpeg.end());
    }
    TempFolder folder;
    // The upper-case extension has to be recognised as a stream too.
    writeBytes(folder.file("desk.MJPG"), stream);
    const Read read = readInput(folder.file("desk.MJPG"), 3.0);
    EXPECT_TRUE(read.ok) << read.errors;
    // 30 / 3 = 10, so the 25 frames give 0, 10 and 20, and the next would be 30. The indices count
    // frames of the stream, not the pictures taken.
    EXPECT_EQ(read.frames, (std::vector<long>{0, 10, 20})) << read.errors;
}

}  // namespace
}  // namespace quorvex
