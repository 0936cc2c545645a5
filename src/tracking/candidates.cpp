// The first stages: grey picture, binarisation, and the candidates, the dark
// clearly four-sided regions enclosed by lighter pixels.
#include <opencv2/imgproc/imgproc_c.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "pose/camera_model.h"
#include "pose/pose_estimate.h"
#include "tracking/tracker_stages.h"

namespace quorvex {
namespace {

// A contour's polygon, made clearly four-sided where the contour allows;
// false when it cannot be a marker's outline.
bool quadrilateral(CvSeq* contour, const TrackerParams& params, CandidateBuffers& b,
                   Candidate& out) {
    // The contour search stores each contour's bounding box with it.
    const CvRect box = reinterpret_cast<CvContour*>(contour)->rect;
    if (static_cast<int64_t>(box.width) * box.height < params.minBoxArea) {
        return false;
    }
    b.contour.resize(static_cast<size_t>(contour->total));
    cvCvtSeqToArray(contour, b.contour.data(), CV_WHOLE_SEQ);
    const double perimeter = cv::arcLength(b.contour, true);
    const double tolerance =
        std::max(params.polygonTolerance * perimeter, params.minPolygonTolerancePx);
    cv::approxPolyDP(b.contour, b.polygon, tolerance, true);
    out.coarse = b.polygon.size() == 5 || b.polygon.size() == 6;
    if (out.coarse) {
        for (double coarser : params.coarserTolerances) {
            cv::approxPolyDP(b.contour, b.polygon, coarser * perimeter, true);
            if (b.polygon.size() < 5) {
                break;
            }
        }
        if (b.polygon.size() != 4 || !cv::isContourConvex(b.polygon)) {
            // A notch rather than a cut: the ring of a thin, slanted card, a
            // pixel wide, is broken through to a white code cell. The convex
            // hull bridges the notch.
            cv::convexHull(b.contour, b.hull);
            cv::approxPolyDP(b.hull, b.polygon, tolerance, true);
        }
    }
    if (b.polygon.size() != 4 || !cv::isContourConvex(b.polygon)) {
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        const cv::Point d = b.polygon[(k + 1) % 4] - b.polygon[k];
        if (std::hypot(d.x, d.y) < params.minSidePx) {
            return false;
        }
        out.vertices[k] = b.polygon[k];
    }
    out.perimeter = cv::arcLength(b.polygon, true);
    return true;
}

}  // namespace

bool toGrey(const cv::Mat& frame, cv::Mat& wide, cv::Mat& grey) {
    if (frame.empty() || frame.dims != 2) {
        return false;
    }
    const cv::Mat* eight = &frame;
    if (frame.depth() != CV_8U) {
        // Cameras deliver 8-bit frames; anything else is brought to 8 bits,
        // 16-bit values by their high byte, the rest saturated.
        double scale = frame.depth() == CV_16U ? 1.0 / 256.0 : 1.0;
        frame.convertTo(wide, CV_8U, scale);
        eight = &wide;
    }
    switch (eight->channels()) {
        case 1:
            eight->copyTo(grey);
            return true;
        case 3:
            cv::cvtColor(*eight, grey, cv::COLOR_BGR2GRAY);
            return true;
        case 4:
            cv::cvtColor(*eight, grey, cv::COLOR_BGRA2GRAY);
            return true;
        default:
            return false;
    }
}

void binarise(const cv::Mat& grey, ThresholdMode mode, int level, const TrackerParams& params,
              LocalThresholdBuffers& buffers, cv::Mat& binary) {
    if (mode == ThresholdMode::Manual) {
        cv::threshold(grey, binary, level, 255, cv::THRESH_BINARY);
        return;
    }
    localThreshold(grey, params.localWindowPx, params.localOffset, buffers, binary);
}

CandidateBuffers::CandidateBuffers() : storage(cvCreateMemStorage(0)) {
    contour.reserve(1024);
    hull.reserve(1024);
    polygon.reserve(16);
}

void MemStorageRelease::operator()(CvMemStorage* storage) const {
    cvReleaseMemStorage(&storage);
}

void findCandidates(cv::Mat& binary, const TrackerParams& params, CandidateBuffers& buffers,
                    std::vector<Candidate>& candidates) {
    candidates.clear();
    // Two levels: outer boundaries of bright regions, and the holes in them.
    // A hole (a child of an outer boundary) bounds a dark region enclosed by
    // bright pixels, such as a marker's black square on lighter paper.
    cvClearMemStorage(buffers.storage.get());
    CvMat image = cvMat(binary);
    CvSeq* first = nullptr;
    cvFindContours(&image, buffers.storage.get(), &first, sizeof(CvContour), CV_RETR_CCOMP,
                   CV_CHAIN_APPROX_SIMPLE, cvPoint(0, 0));
    Candidate candidate;
    for (CvSeq* outer = first; outer != nullptr; outer = outer->h_next) {
        for (CvSeq* hole = outer->v_next; hole != nullptr; hole = hole->h_next) {
            if (quadrilateral(hole, params, buffers, candidate)) {
                candidates.push_back(candidate);
            }
        }
    }
}

bool poseFromCorners(const cv::Point2f ordered[4], float size, cv::Size pictureSize,
                     float focalAt640Px, MarkerPose& pose, const LensModel* lens) {
    const float halfWidth = pictureSize.width * 0.5f;
    const float halfHeight = pictureSize.height * 0.5f;
    const float focal =
        CameraModel::forPicture(pictureSize.width, pictureSize.height, focalAt640Px).focalPx;
    // Through a lens: where the game's pinhole would have seen the corners.
    cv::Point2f straight[4];
    std::copy(ordered, ordered + 4, straight);
    if (lens != nullptr && !lens->isCentredPinhole()) {
        const LensModel scaled = lens->scaledTo(pictureSize.width, pictureSize.height);
        for (int i = 0; i < 4; ++i) {
            const cv::Point2d p = scaled.pinholeFromRaw(cv::Point2d(ordered[i]), focal);
            straight[i] = cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
    cv::Point2f centred[4];
    for (int i = 0; i < 4; ++i) {
        centred[i] = cv::Point2f(straight[i].x - halfWidth, straight[i].y - halfHeight);
    }
    if (!estimateMarkerPose(pose.q, pose.t, centred, size, focal)) {
        return false;
    }
    const float values[7] = {pose.t.x, pose.t.y, pose.t.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w};
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace quorvex
