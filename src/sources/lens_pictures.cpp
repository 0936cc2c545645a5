/*
 * Converts pictures between a lens's bent view and an ideal pinhole view, through tables that give
 * each output pixel its source position. LensBending builds its tables once, at construction,
 * along with the size of the pinhole canvas that the bent picture is drawn from.
 * PictureStraightener goes the other way and builds its tables when a frame arrives after a change
 * of size or lens.
 */
#include "sources/lens_pictures.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace quorvex {
namespace {

// Raw-picture border points sampled to size the canvas, pixels apart.
constexpr int kBorderStepPx = 4;
// Canvas pixels kept beyond the farthest point the lens takes in.
constexpr int kCanvasMarginPx = 4;
constexpr int kMaxCanvasFactor = 4;

}  // namespace

LensBending::LensBending(const LensModel& lensOfPicture, double focal)
    : lens(lensOfPicture), focalPx(focal) {
    const int w = lens.widthPx, h = lens.heightPx;
    // The canvas reaches as far as the pinhole sees any border pixel.
    double reachX = 0.5 * w, reachY = 0.5 * h;
    const auto reach = [&](double x, double y) {
        const cv::Point2d p = lens.pinholeFromRaw({x, y}, focalPx);
        // A border point without a finite pinhole position is left out, as no canvas size could
        // follow from it.
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            reachX = std::max(reachX, std::fabs(p.x - 0.5 * w));
            reachY = std::max(reachY, std::fabs(p.y - 0.5 * h));
        }
    };
    for (int x = 0; x <= w; x += kBorderStepPx) {
        reach(x, 0.0);
        reach(x, h);
    }
    for (int y = 0; y <= h; y += kBorderStepPx) {
        reach(0.0, y);
        reach(w, y);
    }
    // Working in halves keeps the canvas centred on the picture and its sides even. For w = 640
    // and reachX = 400.2 this gives 401 + 4 = 405, so a canvas 810 wide and an x offset of 405 -
    // 320 = 85; the cap, here 1280, stops a very wide lens from asking for a huge canvas.
    const int halfW =
        std::min(kMaxCanvasFactor * w / 2, static_cast<int>(std::ceil(reachX)) + kCanvasMarginPx);
    const int halfH =
        std::min(kMaxCanvasFactor * h / 2, static_cast<int>(std::ceil(reachY)) + kCanvasMarginPx);
    canvas.widthPx = 2 * halfW;
    canvas.heightPx = 2 * halfH;
    canvas.focalPx = static_cast<float>(focalPx);
    offset = cv::Point2d(halfW - 0.5 * w, halfH - 0.5 * h);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const cv::Point2d p = lens.pinholeFromRaw({double(c), double(r)}, focalPx) + offset;
            mapX.at<float>(r, c) = static_cast<float>(p.x);
            mapY.at<float>(r, c) = static_cast<float>(p.y);
        }
    }
    cv::convertMaps(mapX, mapY, mapA, mapB, CV_16SC2);
}

void LensBending::bend(const cv::Mat& canvasPicture, cv::Mat& raw) const {
    // Raw pixels that look past a capped canvas repeat its nearest edge pixel.
    cv::remap(canvasPicture, raw, mapA, mapB, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
}

cv::Point2f LensBending::rawFromCanvas(cv::Point2f canvasPixel) const {
    const cv::Point2d p = lens.rawFromPinhole(cv::Point2d(canvasPixel) - offset, focalPx);
    return cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

void PictureStraightener::setLens(const LensModel& lens, float focal) {
    measured = lens;
    focalAt640Px = focal;
    // An empty size matches no frame that reaches the comparison, so the next one rebuilds the
    // tables even at an unchanged size.
    tableSize = cv::Size();
}

// Returns either the caller's own frame or the member buffer, which the next straightened frame
// overwrites.
const cv::Mat& PictureStraightener::straighten(const cv::Mat& frame) {
    if (measured.isCentredPinhole() || frame.empty()) {
        return frame;
    }
    if (frame.size() != tableSize) {
        const int w = frame.cols, h = frame.rows;
        const LensModel lens = measured.scaledTo(w, h);
        const double focal = CameraModel::forPicture(w, h, focalAt640Px).focalPx;
        cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const cv::Point2d p = lens.rawFromPinhole({double(c), double(r)}, focal);
                mapX.at<float>(r, c) = static_cast<float>(p.x);
                mapY.at<float>(r, c) = static_cast<float>(p.y);
            }
        }
        cv::convertMaps(mapX, mapY, mapA, mapB, CV_16SC2);
        tableSize = frame.size();
    }
    cv::remap(frame, straight, mapA, mapB, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    return straight;
}

}  // namespace quorvex
