#include "sources/video_source.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace quorvex {

namespace fs = std::filesystem;

namespace {

// Why a file that exists cannot be read: the system's reason, or "" when it
// opens.
std::string unreadableReason(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return "";
}

// What a file of another kind than a regular file or a folder is, in words.
const char* kindName(fs::file_type type) {
    switch (type) {
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        default:
            return "not a regular file";
    }
}

// Whether the video reader plays `path` as a stream of more than one frame
// (a raw MJPEG stream, say, whose first bytes are those of a JPEG picture).
// Only FFmpeg is asked: OpenCV's picture-sequence reader would take a file
// name with digits for the first of a numbered series.
bool playsAsVideo(const std::string& path) {
    cv::VideoCapture probe;
    cv::Mat picture;
    if (!probe.open(path, cv::CAP_FFMPEG) || !probe.isOpened()) {
        return false;
    }
    return probe.read(picture) && probe.read(picture) && !picture.empty();
}

}  // namespace

std::vector<std::string> VideoSource::listImages(const std::string& folder) {
    std::vector<std::string> leftOut;
    return listImages(folder, leftOut);
}

std::vector<std::string> VideoSource::listImages(const std::string& folder,
                                                 std::vector<std::string>& leftOut) {
    leftOut.clear();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        throw std::runtime_error("Could not list the folder " + folder + ": " + error.message());
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : it) {
        std::error_code statError;
        const bool regular = entry.is_regular_file(statError);
        if (statError) {
            // A link in a loop, or to nothing: the user may have meant it.
            leftOut.push_back(entry.path().string() + ": " + statError.message());
            continue;
        }
        if (!regular) {
            continue;
        }
        // A picture the reader may not open would fail the image check
        // below without a word; name it instead.
        const std::string reason = unreadableReason(entry.path());
        if (!reason.empty()) {
            leftOut.push_back(entry.path().string() + ": " + reason);
        } else if (cv::haveImageReader(entry.path().string())) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    std::sort(leftOut.begin(), leftOut.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const fs::path& p : found) {
        names.push_back(p.string());
    }
    return names;
}

VideoSource::VideoSource(const std::string& videoPath, bool paced, double framesPerSecond)
    : path(videoPath) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        // A missing file, or the system's reason (a link in a loop, a folder
        // on the way that may not be entered).
        const bool missing = !error || error == std::errc::no_such_file_or_directory;
        throw std::runtime_error(
            "Could not open " + path + ": " +
            (missing ? std::string("no such file or folder.") : error.message() + "."));
    }
    if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
        // Reading a named pipe or a device would wait for a writer for ever.
        throw std::runtime_error("Could not open " + path + ": it is " + kindName(status.type()) +
                                 ", not a video, image or folder of images.");
    }
    double rate = kDefaultFramesPerSecond;
    if (fs::is_directory(status)) {
        sourceKind = Kind::ImageFolder;
        std::vector<std::string> leftOut;
        files = listImages(path, leftOut);
        for (const std::string& why : leftOut) {
            std::cerr << "quorvex: warning: left out of " << path << ": " << why << std::endl;
        }
        if (files.empty()) {
            throw std::runtime_error("Could not open " + path + ": the folder holds no images.");
        }
    } else if (const std::string reason = unreadableReason(path); !reason.empty()) {
        throw std::runtime_error("Could not open " + path + ": " + reason + ".");
    } else if (cv::haveImageReader(path) && !playsAsVideo(path)) {
        sourceKind = Kind::ImageFile;
        files.push_back(path);
    } else {
        sourceKind = Kind::VideoFile;
        if (!capture.open(path, cv::CAP_ANY) || !capture.isOpened()) {
            throw std::runtime_error("Could not open " + path +
                                     ": not a readable video, image or folder of images.");
        }
        const double stated = capture.get(cv::CAP_PROP_FPS);
        if (std::isfinite(stated) && stated >= 1.0 && stated <= 240.0) {
            rate = stated;
        }
    }
    if (framesPerSecond > 0.0) {
        rate = framesPerSecond;  // the player asked for another camera rate
    }
    grabFrame();
    readDimensions();
    pacer = FramePacer(paced ? rate : 0.0);
}

VideoSource::~VideoSource() {
    capture.release();
}

const cv::Mat& VideoSource::grabFrame() {
    if (sourceKind == Kind::VideoFile) {
        readVideoFrame();
    } else if (files.size() > 1 || frame.empty()) {
        readPicture(files[nextFile]);
        nextFile = (nextFile + 1) % files.size();
    }
    // A single image stays in `frame` as it is: only the pace is kept.
    pacer.wait();
    return frame;
}

void VideoSource::readPicture(const std::string& file) {
    raw = cv::imread(file, cv::IMREAD_COLOR);
    if (raw.empty()) {
        frame.release();
        throw std::runtime_error("Could not read the image " + file + ".");
    }
    storeRaw(file);
}

void VideoSource::readVideoFrame() {
    if (!capture.read(raw) || raw.empty()) {
        // End of the video: start again from its first frame. Some backends
        // cannot seek; reopening the file serves them.
        capture.set(cv::CAP_PROP_POS_FRAMES, 0);
        if (!capture.read(raw) || raw.empty()) {
            capture.release();
            if (!capture.open(path, cv::CAP_ANY) || !capture.read(raw) || raw.empty()) {
                frame.release();
                throw std::runtime_error("Could not read a frame from the video " + path + ".");
            }
        }
    }
    storeRaw(path);
}

// Turns the decoded frame upside down into `frame`, fitting it to the first
// frame's size and refusing another pixel type.
void VideoSource::storeRaw(const std::string& name) {
    if (firstType < 0) {
        firstSize = raw.size();
        firstType = raw.type();
    }
    if (raw.type() != firstType) {
        frame.release();
        throw std::runtime_error("The frame from " + name +
                                 " has another pixel format than the first frame.");
    }
    const cv::Mat* picture = &raw;
    if (raw.size() != firstSize) {
        if (!resizeReported) {
            std::cerr << "quorvex: " << name << " is " << raw.cols << " x " << raw.rows
                      << " pixels; frames of another size than the first (" << firstSize.width
                      << " x " << firstSize.height << ") are scaled to it." << std::endl;
            resizeReported = true;
        }
        const bool shrinking = raw.cols > firstSize.width || raw.rows > firstSize.height;
        cv::resize(raw, resized, firstSize, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
        picture = &resized;
    }
    cv::flip(*picture, frame, 0);
}

}  // namespace quorvex
