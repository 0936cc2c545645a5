#include "tracking/point_matching.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/card_face.h"
#include "tracking/picture_sampling.h"

namespace quorvex {
namespace {

// The printed face is drawn once per code at this many pixels a cell: fine
// enough that drawing it smaller where the card is seen blurs rather than
// aliases.
constexpr int kFacePxPerCell = 12;
// The picture around the expected place that points are searched in (px on
// every side of the card with its margin): a hand's jolt between two frames
// beyond what the other cards' motion predicts.
constexpr int kSearchMarginPx = 32;
// The drawn face is softened like a camera's picture of a printed edge (px).
constexpr double kTemplateBlurSigmaPx = 0.8;
// Lucas-Kanade stops after this many iterations or below this step (px).
constexpr int kFlowIterations = 20;
constexpr double kFlowEpsilonPx = 0.03;
// Below this smallest eigenvalue of a window's gradient matrix (OpenCV's
// scaling) a point has no texture to follow.
constexpr double kFlowMinEigen = 1e-4;
// The homography from matched points needs at least this many that agree.
constexpr int kMinAgreeingPoints = 4;

}  // namespace

bool matchPoints(const cv::Mat& grey, int code, const cv::Matx33d& h, const CardLevels& levels,
                 const TrackerParams& params, PointMatchBuffers& b, cv::Matx33d& matched) {
    const float end = kFaceOriginCells + kFaceCells;
    std::vector<cv::Point2f> outline = {mapGridPoint(h, {kFaceOriginCells, kFaceOriginCells}),
                                        mapGridPoint(h, {kFaceOriginCells, end}),
                                        mapGridPoint(h, {end, end}),
                                        mapGridPoint(h, {end, kFaceOriginCells})};
    const cv::Rect box = cv::boundingRect(outline);
    const cv::Rect roi = (box + cv::Size(2 * kSearchMarginPx, 2 * kSearchMarginPx) -
                          cv::Point(kSearchMarginPx, kSearchMarginPx)) &
                         cv::Rect(0, 0, grey.cols, grey.rows);
    if (roi.width < params.followWindowPx || roi.height < params.followWindowPx) {
        return false;
    }
    // The face drawn where the card is expected, in the region's pixels, with
    // the card's grey levels.
    if (b.faceCode != code) {
        drawFace(code, kFacePxPerCell, b.face);
        b.faceCode = code;
    }
    const double s = 1.0 / kFacePxPerCell;
    const double o = kFaceOriginCells + 0.5 * s;
    const cv::Matx33d faceToGrid(s, 0.0, o, 0.0, s, o, 0.0, 0.0, 1.0);
    const cv::Matx33d toRoi(1.0, 0.0, -roi.x, 0.0, 1.0, -roi.y, 0.0, 0.0, 1.0);
    const cv::Matx33d gridToRoi = toRoi * h;
    cv::warpPerspective(b.face, b.templ, cv::Mat(gridToRoi * faceToGrid), roi.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    b.templ.convertTo(b.templ, CV_8U, (levels.light - levels.dark) / 255.0, levels.dark);
    cv::GaussianBlur(b.templ, b.templ, cv::Size(3, 3), kTemplateBlurSigmaPx);

    b.gridPoints.clear();
    b.templPoints.clear();
    const float inset = 0.5f * params.followWindowPx;
    for (const cv::Point2f& g : faceFeatures(code)) {
        const cv::Point2f t = mapGridPoint(gridToRoi, g);
        if (t.x >= inset && t.y >= inset && t.x < roi.width - inset && t.y < roi.height - inset) {
            b.gridPoints.push_back(g);
            b.templPoints.push_back(t);
        }
    }
    if (static_cast<int>(b.templPoints.size()) < kMinAgreeingPoints) {
        return false;
    }
    const cv::Mat frameRoi = grey(roi);
    const cv::Size window(params.followWindowPx, params.followWindowPx);
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, kFlowIterations,
                                kFlowEpsilonPx);
    cv::calcOpticalFlowPyrLK(b.templ, frameRoi, b.templPoints, b.framePoints, b.status, b.errors,
                             window, params.followPyramidLevels, stop, 0, kFlowMinEigen);
    cv::calcOpticalFlowPyrLK(frameRoi, b.templ, b.framePoints, b.backPoints, b.backStatus, b.errors,
                             window, params.followPyramidLevels, stop, 0, kFlowMinEigen);
    std::vector<cv::Point2f> gridMatched, frameMatched;
    for (size_t k = 0; k < b.templPoints.size(); ++k) {
        const cv::Point2f back = b.backPoints[k] - b.templPoints[k];
        if (b.status[k] != 0 && b.backStatus[k] != 0 &&
            std::hypot(back.x, back.y) <= params.followForwardBackwardPx) {
            gridMatched.push_back(b.gridPoints[k]);
            frameMatched.push_back(b.framePoints[k] + cv::Point2f(roi.tl()));
        }
    }
    if (static_cast<int>(gridMatched.size()) < kMinAgreeingPoints) {
        return false;
    }
    std::vector<unsigned char> inlier;
    const cv::Mat fitted =
        cv::findHomography(gridMatched, frameMatched, cv::RANSAC, params.followRansacPx, inlier);
    if (fitted.empty() || std::count(inlier.begin(), inlier.end(), static_cast<unsigned char>(1)) <
                              kMinAgreeingPoints) {
        return false;
    }
    matched = cv::Matx33d(fitted);
    return true;
}

}  // namespace quorvex
