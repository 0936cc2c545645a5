#include "tracking/marker_tracker.h"

#include <opencv2/imgproc/imgproc_c.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "pose/pose_estimate.h"
#include "tracking/local_threshold.h"

namespace quorvex {
namespace {

// Automatic binarisation: a pixel is light when it is brighter than the mean
// of the window around it less kLocalOffset. The window is about as wide as a
// 5 cm card seen from 60 cm, so that the light margin around a far card and
// the dark ring of a near one both weigh in. The offset keeps flat paper and
// fine texture (sensor noise, wood grain), whose pixels scatter around their
// mean, light: every speckle left dark is one more contour to trace. On the
// tracking bench 10 found as many cards as 7 in a third of the time; 14 lost
// cards in a dim room.
constexpr int kLocalWindowPx = 31;
constexpr int kLocalOffset = 10;

// Candidates: the smallest bounding box worth a look (a 20 px square card
// seen somewhat slanted), the shortest side of a clearly four-sided polygon,
// and the polygon's tolerance as a share of the contour's perimeter, with a
// floor that keeps a few pixels of contour noise on small cards from adding
// vertices.
constexpr int kMinBoxArea = 240;
constexpr double kMinSidePx = 10.0;
constexpr double kPolygonTolerance = 0.03;
constexpr double kMinPolygonTolerancePx = 2.0;
// A card whose corners are clipped in the binary picture (a dark object close
// by darkens the local mean there; a far card seen steeply loses its acute
// corners to blur) gives a fifth or sixth vertex at the cuts. Coarser
// tolerances, tried in turn until at most four vertices are left, take the
// cuts off: the first that serves keeps the most of the card's outline. The
// corners come from the fitted sides, not from these vertices.
constexpr std::array<double, 3> kCoarserTolerances = {0.04, 0.05, 0.06};

}  // namespace

void MarkerTracker::StorageRelease::operator()(CvMemStorage* s) const {
    cvReleaseMemStorage(&s);
}

MarkerTracker::MarkerTracker() : storage(cvCreateMemStorage(0)) {
    contourPoints.reserve(1024);
    hullPoints.reserve(1024);
    polygon.reserve(16);
}

MarkerTracker::~MarkerTracker() = default;

void MarkerTracker::raiseThreshold() {
    if (mode == ThresholdMode::Automatic) {
        mode = ThresholdMode::Manual;
        threshold = kDefaultThreshold;
    }
    threshold = (threshold + kThresholdStep) % 256;
}

void MarkerTracker::lowerThreshold() {
    if (mode == ThresholdMode::Automatic) {
        mode = ThresholdMode::Manual;
        threshold = kDefaultThreshold;
    }
    int t = threshold - kThresholdStep;
    threshold = (t < 0 ? 0 : t) % 256;
}

bool MarkerTracker::setThreshold(int level) {
    if (level < 0 || level > 255) {
        return false;
    }
    mode = ThresholdMode::Manual;
    threshold = level;
    return true;
}

bool MarkerTracker::toGrey(const cv::Mat& frame) {
    if (frame.empty() || frame.dims != 2) {
        return false;
    }
    const cv::Mat* eight = &frame;
    if (frame.depth() != CV_8U) {
        // Cameras deliver 8-bit frames; anything else is brought to 8 bits,
        // 16-bit values by their high byte, the rest saturated.
        double scale = frame.depth() == CV_16U ? 1.0 / 256.0 : 1.0;
        frame.convertTo(wideImage, CV_8U, scale);
        eight = &wideImage;
    }
    switch (eight->channels()) {
        case 1:
            eight->copyTo(greyImage);
            return true;
        case 3:
            cv::cvtColor(*eight, greyImage, cv::COLOR_BGR2GRAY);
            return true;
        case 4:
            cv::cvtColor(*eight, greyImage, cv::COLOR_BGRA2GRAY);
            return true;
        default:
            return false;
    }
}

void MarkerTracker::binarise() {
    if (mode == ThresholdMode::Manual) {
        cv::threshold(greyImage, binaryImage, threshold, 255, cv::THRESH_BINARY);
        return;
    }
    localThreshold(greyImage, kLocalWindowPx, kLocalOffset, localBuffers, binaryImage);
}

void MarkerTracker::processFrame(const cv::Mat& frame) {
    tracked.clear();
    if (!toGrey(frame)) {
        return;
    }
    binarise();
    // Two levels: outer boundaries of bright regions, and the holes in them.
    // A hole (a child of an outer boundary) bounds a dark region enclosed by
    // bright pixels, such as a marker's black square on lighter paper. The
    // search works in place on binaryImage (clearing its outermost pixels)
    // and visits the contours in the order cv::findContours lists them.
    cvClearMemStorage(storage.get());
    CvMat binary = cvMat(binaryImage);
    CvSeq* first = nullptr;
    cvFindContours(&binary, storage.get(), &first, sizeof(CvContour), CV_RETR_CCOMP,
                   CV_CHAIN_APPROX_SIMPLE, cvPoint(0, 0));
    for (CvSeq* outer = first; outer != nullptr; outer = outer->h_next) {
        for (CvSeq* hole = outer->v_next; hole != nullptr; hole = hole->h_next) {
            if (quadrilateral(hole)) {
                examineCandidate();
            }
        }
    }
}

bool MarkerTracker::quadrilateral(CvSeq* contour) {
    // The contour search stores each contour's bounding box with it.
    const CvRect box = reinterpret_cast<CvContour*>(contour)->rect;
    if (static_cast<int64_t>(box.width) * box.height < kMinBoxArea) {
        return false;
    }
    contourPoints.resize(static_cast<size_t>(contour->total));
    cvCvtSeqToArray(contour, contourPoints.data(), CV_WHOLE_SEQ);
    const double perimeter = cv::arcLength(contourPoints, true);
    const double tolerance = std::max(kPolygonTolerance * perimeter, kMinPolygonTolerancePx);
    cv::approxPolyDP(contourPoints, polygon, tolerance, true);
    polygonCoarsened = polygon.size() == 5 || polygon.size() == 6;
    if (polygonCoarsened) {
        for (double coarser : kCoarserTolerances) {
            cv::approxPolyDP(contourPoints, polygon, coarser * perimeter, true);
            if (polygon.size() < 5) {
                break;
            }
        }
        if (polygon.size() != 4 || !cv::isContourConvex(polygon)) {
            // A notch rather than a cut: the ring of a thin, slanted card, a
            // pixel wide, is broken through to a white code cell. The convex
            // hull bridges the notch.
            cv::convexHull(contourPoints, hullPoints);
            cv::approxPolyDP(hullPoints, polygon, tolerance, true);
        }
    }
    if (polygon.size() != 4 || !cv::isContourConvex(polygon)) {
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        const cv::Point d = polygon[(k + 1) % 4] - polygon[k];
        if (std::hypot(d.x, d.y) < kMinSidePx) {
            return false;
        }
    }
    return true;
}

void MarkerTracker::examineCandidate() {
    cv::Point2f corners[4];
    if (!refineCorners(polygon, corners)) {
        return;
    }
    if (polygonCoarsened) {
        // A coarse polygon's sides cut across the clipped corners, and the
        // stripes laid along them partly miss the card's edges; laid along the
        // sides just found, they cross the edges where they are.
        cv::Point2f again[4];
        if (!refineAgain(corners, again)) {
            return;
        }
        std::copy(again, again + 4, corners);
    }
    GridSamples grid;
    if (!sampleGrid(corners, grid)) {
        return;
    }
    auto entry = markerConfig.find(classifyCells(grid, CodeLevels::Flat));
    if (entry == markerConfig.end()) {
        // A shadow's edge or a lamp's falloff across the card leaves white
        // cells on its dark side below the one level of the whole marker:
        // a second reading lets the level follow the light.
        entry = markerConfig.find(classifyCells(grid, CodeLevels::Sloped));
    }
    if (entry == markerConfig.end()) {
        return;
    }
    const MarkerConfigEntry& e = entry->second;
    const float halfWidth = greyImage.cols * 0.5f;
    const float halfHeight = greyImage.rows * 0.5f;
    cv::Point2f ordered[4];
    cv::Point2f centred[4];
    for (int i = 0; i < 4; ++i) {
        ordered[i] = corners[(i + e.rotation) % 4];
        centred[i] = cv::Point2f(ordered[i].x - halfWidth, ordered[i].y - halfHeight);
    }
    Quaternion rotation;
    Vector3 translation;
    const float focal =
        CameraModel::forPicture(greyImage.cols, greyImage.rows, focalAt640Px).focalPx;
    if (!estimateMarkerPose(rotation, translation, centred, e.size, focal)) {
        return;
    }
    const MarkerPose pose{translation, rotation};
    const float values[7] = {pose.t.x, pose.t.y, pose.t.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w};
    for (float v : values) {
        if (!std::isfinite(v)) {
            return;
        }
    }
    // One entry per configured code: a later candidate of the same frame wins.
    tracked.record(e.code, pose, ordered);
}

}  // namespace quorvex
