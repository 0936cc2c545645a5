#include "frame_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <system_error>
#include <vector>

namespace quorvex::tools {
namespace {

namespace fs = std::filesystem;

// A raw MJPEG stream carries no frame rate (the video reader states a
// nonsense one for it): webcams send this many frames a second.
constexpr double kMjpegFramesPerSecond = 30.0;
// Stated frame rates outside this range are taken for the above.
constexpr double kMinStatedFramesPerSecond = 1.0;
constexpr double kMaxStatedFramesPerSecond = 240.0;

bool unreadable(const FrameInputOptions& options, const std::string& input,
                const std::string& why) {
    std::cerr << options.tool << ": cannot read " << input << ": " << why << "\n";
    return false;
}

void skipping(const FrameInputOptions& options, const std::string& entry, const std::string& why) {
    std::cerr << options.tool << ": skipping " << entry << ": " << why << "\n";
}

// What kind of thing is at `path`, following symbolic links: the system's
// reason when it cannot be looked at.
struct Entry {
    bool found = false;
    bool folder = false;
    std::string problem;  // empty for a regular file that can be opened
};

Entry examine(const std::string& path) {
    Entry entry;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        entry.problem = errno == ENOENT ? "no such file or folder" : std::strerror(errno);
        return entry;
    }
    entry.found = true;
    if (S_ISDIR(info.st_mode)) {
        entry.folder = true;
        return entry;
    }
    if (!S_ISREG(info.st_mode)) {
        // Never opened: a FIFO would wait for a writer.
        entry.problem = S_ISFIFO(info.st_mode)   ? "not a regular file (a FIFO)"
                        : S_ISSOCK(info.st_mode) ? "not a regular file (a socket)"
                        : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)
                            ? "not a regular file (a device)"
                            : "not a regular file";
        return entry;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        entry.problem = std::strerror(errno);
        return entry;
    }
    ::close(fd);
    return entry;
}

bool isMjpegStream(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mjpeg" || extension == ".mjpg";
}

bool readPicture(const std::string& file, const FrameInputOptions& options,
                 const FrameHandler& handle) {
    const cv::Mat image = cv::imread(file, cv::IMREAD_COLOR);
    if (image.empty()) {
        return unreadable(options, file, "not a readable image");
    }
    handle(image, file, -1);
    return true;
}

long frameStep(const FrameInputOptions& options, double framesPerSecond) {
    if (!(framesPerSecond >= kMinStatedFramesPerSecond &&
          framesPerSecond <= kMaxStatedFramesPerSecond)) {
        framesPerSecond = kMjpegFramesPerSecond;
    }
    if (options.picturesPerSecond > 0.0 && framesPerSecond > options.picturesPerSecond) {
        return std::lround(framesPerSecond / options.picturesPerSecond);
    }
    return 1;
}

// Every `step`-th frame, where step brings the video's frame rate down to
// about options.picturesPerSecond. Returns the frames read; -1 when the video
// reader cannot open the file.
long readVideo(const std::string& file, const FrameInputOptions& options,
               const FrameHandler& handle) {
    cv::VideoCapture capture;
    if (!capture.open(file, cv::CAP_ANY) || !capture.isOpened()) {
        return -1;
    }
    const long step = frameStep(options, capture.get(cv::CAP_PROP_FPS));
    cv::Mat image;
    long index = 0;
    for (; capture.read(image) && !image.empty(); ++index) {
        if (index % step == 0) {
            handle(image, file, index);
        }
    }
    return index;
}

// A raw MJPEG stream split by its markers; a picture that does not decode is
// named and left out. Returns the frames decoded.
long readMjpegStream(const std::string& file, const FrameInputOptions& options,
                     const FrameHandler& handle) {
    std::ifstream stream(file, std::ios::binary);
    MjpegSplitter splitter(stream);
    const long step = frameStep(options, kMjpegFramesPerSecond);
    std::vector<unsigned char> jpeg;
    long index = 0, decoded = 0;
    for (; splitter.next(jpeg); ++index) {
        if (index % step != 0) {
            continue;
        }
        const cv::Mat image = cv::imdecode(jpeg, cv::IMREAD_COLOR);
        if (image.empty()) {
            skipping(options, file + " frame " + std::to_string(index), "not a readable picture");
            continue;
        }
        ++decoded;
        handle(image, file, index);
    }
    return decoded;
}

// A folder's pictures in name order. Entries that are not pictures are named
// and skipped; a picture that does not decode is named and makes the folder
// unreadable, and the others are still read.
bool readFolder(const std::string& folder, const FrameInputOptions& options,
                const FrameHandler& handle) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return unreadable(options, folder, error.message());
    }
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : it) {
        entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    bool ok = true;
    int pictures = 0;
    for (const fs::path& path : entries) {
        const std::string name = path.string();
        const Entry entry = examine(name);
        if (entry.folder) {
            skipping(options, name, "a folder (folders inside a folder are not read)");
        } else if (!entry.problem.empty()) {
            skipping(options, name, entry.problem);
        } else if (!cv::haveImageReader(name)) {
            skipping(options, name, "not a picture");
        } else {
            ++pictures;
            ok = readPicture(name, options, handle) && ok;
        }
    }
    if (pictures == 0) {
        return unreadable(options, folder, "the folder holds no images");
    }
    return ok;
}

}  // namespace

bool MjpegSplitter::next(std::vector<unsigned char>& jpeg) {
    jpeg.clear();
    // The start of a picture: 0xFF 0xD8.
    int previous = -1, c = 0;
    while ((c = in.get()) != EOF && !(previous == 0xFF && c == 0xD8)) {
        previous = c;
    }
    if (c == EOF) {
        return false;
    }
    jpeg = {0xFF, 0xD8};
    while ((c = in.get()) != EOF) {
        // Segment payloads are skipped by their length below, so a byte
        // other than 0xFF here is entropy-coded data.
        if (c != 0xFF) {
            jpeg.push_back(static_cast<unsigned char>(c));
            continue;
        }
        int marker = in.get();
        while (marker == 0xFF) {  // fill bytes
            marker = in.get();
        }
        if (marker == EOF) {
            break;
        }
        jpeg.push_back(0xFF);
        jpeg.push_back(static_cast<unsigned char>(marker));
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;  // a stuffed 0xFF, or a marker without a length
        }
        if (marker == 0xD9) {
            return true;
        }
        if (marker == 0xD8) {
            // A new picture starts before the last one ended: that one was cut off.
            jpeg = {0xFF, 0xD8};
            continue;
        }
        const int high = in.get(), low = in.get();
        if (low == EOF) {
            break;
        }
        jpeg.push_back(static_cast<unsigned char>(high));
        jpeg.push_back(static_cast<unsigned char>(low));
        for (int left = (high << 8 | low) - 2; left > 0 && (c = in.get()) != EOF; --left) {
            jpeg.push_back(static_cast<unsigned char>(c));
        }
    }
    return true;  // cut off at the end of the stream: the decoder decides
}

bool readFrameInput(const std::string& input, const FrameInputOptions& options,
                    const FrameHandler& handle) {
    const Entry entry = examine(input);
    if (entry.folder) {
        return readFolder(input, options, handle);
    }
    if (!entry.problem.empty()) {
        return unreadable(options, input, entry.problem);
    }
    // A raw MJPEG stream begins like a JPEG picture: the video reader has it
    // first, the stream's own markers next.
    if (isMjpegStream(input)) {
        const long frames = readVideo(input, options, handle);
        if (frames > 0 || readMjpegStream(input, options, handle) > 0) {
            return true;
        }
        return unreadable(options, input, "the stream holds no readable picture");
    }
    if (cv::haveImageReader(input)) {
        return readPicture(input, options, handle);
    }
    const long frames = readVideo(input, options, handle);
    if (frames < 0) {
        return unreadable(options, input, "not a readable image, folder of images or video");
    }
    return frames > 0 || unreadable(options, input, "the video holds no readable frame");
}

}  // namespace quorvex::tools
