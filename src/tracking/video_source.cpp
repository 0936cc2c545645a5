/*
 * Serves frames from a video, a single image or a folder of images through one call that starts
 * over when the source runs out. The constructor decides which kind the path is, settles the frame
 * rate and grabs one frame at once, so an unreadable source throws there. Each grab decodes into
 * raw, and storeRaw then turns that into frame, the picture handed to the caller. The first
 * decoded frame fixes the size and pixel type that later ones are held to.
 */
#include "tracking/video_source.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace quorvex {

namespace fs = std::filesystem;

std::vector<std::string> VideoSource::listImages(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        throw std::runtime_error("Could not list the folder " + folder + ": " + error.message());
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : it) {
        std::error_code statError;
        // Whether a file counts as an image is decided by its content, not its extension. An entry
        // whose status cannot be read is skipped rather than ending the listing.
        if (entry.is_regular_file(statError) && cv::haveImageReader(entry.path().string())) {
            found.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting makes playback repeatable. Names compare as text:
    // 10.png comes before 2.png, while 02.png comes before 10.png.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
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
    if (error || !fs::exists(status)) {
        throw std::runtime_error("Could not open " + path + ": no such file or folder.");
    }
    double rate = kDefaultFramesPerSecond;
    if (fs::is_directory(status)) {
        sourceKind = Kind::ImageFolder;
        files = listImages(path);
        if (files.empty()) {
            throw std::runtime_error("Could not open " + path + ": the folder holds no images.");
        }
    } else if (cv::haveImageReader(path)) {
        sourceKind = Kind::ImageFile;
        files.push_back(path);
    } else {
        sourceKind = Kind::VideoFile;
        if (!capture.open(path, cv::CAP_ANY) || !capture.isOpened()) {
            throw std::runtime_error("Could not open " + path +
                                     ": not a readable video, image or folder of images.");
        }
        const double stated = capture.get(cv::CAP_PROP_FPS);
        // A missing or implausible rate, such as 0 or NaN, leaves the default in place.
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

// The returned reference is to the member frame, which later grabs overwrite; a caller that keeps
// a picture must copy it.
const cv::Mat& VideoSource::grabFrame() {
    if (sourceKind == Kind::VideoFile) {
        readVideoFrame();
    } else if (files.size() > 1 || frame.empty()) {
        readPicture(files[nextFile]);
        // Wraps to the first file after the last: with three files 0, 1, 2, 0. A read that throws
        // leaves nextFile unchanged, so the next call tries the same file again.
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
        // Any failed read gets here, not just the end of the video, so a decoding error midway
        // also restarts playback.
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
    // A negative type means no frame has been stored yet, since OpenCV's type codes start at 0.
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
        // One longer side is enough to choose area averaging: 800 x 400 fitted to 640 x 480 counts
        // as shrinking although its height grows.
        const bool shrinking = raw.cols > firstSize.width || raw.rows > firstSize.height;
        cv::resize(raw, resized, firstSize, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
        picture = &resized;
    }
    cv::flip(*picture, frame, 0);
}

}  // namespace quorvex
