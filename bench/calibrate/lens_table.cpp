#include "lens_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <vector>

#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "desk_views.h"
#include "pose/pose_math.h"
#include "sources/marker_renderer.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex::bench {
namespace {

using calibrate::CardView;
using calibrate::PictureCards;

constexpr double kFocalPx = 400.0;

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::vector<PictureCards> trackedLensSet(const LensModel& lens, int pictures, unsigned seed) {
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    CameraModel camera;
    camera.focalPx = static_cast<float>(kFocalPx);
    std::vector<PictureCards> set;
    for (const testing::CameraPlacement& p : testing::edgeReachingPlacements(pictures, seed)) {
        tracker.forgetHistory();
        tracker.processFrame(
            testing::renderDeskView(testing::handLaidCards(), p, camera, nullptr, &lens));
        PictureCards cards;
        for (const TrackedMarker& m : tracker.trackedMarkers()) {
            CardView view;
            std::copy(m.corners, m.corners + 4, view.corners);
            view.edgeLength = tracker.getMarkerConfig().at(m.code).size;
            cards.push_back(view);
        }
        set.push_back(cards);
    }
    return set;
}

// cv::calibrateCamera with the focal length, k1 and k2 free (principal point
// at the centre, square pixels, no tangential terms, no k3).
LensModel openCvLens(const std::vector<PictureCards>& pictures, double& ms) {
    std::vector<std::vector<cv::Point3f>> object;
    std::vector<std::vector<cv::Point2f>> image;
    for (const PictureCards& cards : pictures) {
        testing::appendOpenCvViews(cards, object, image);
    }
    cv::Mat camera = (cv::Mat_<double>(3, 3) << kFocalPx, 0, 320.0, 0, kFocalPx, 240.0, 0, 0, 1);
    cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
    std::vector<cv::Mat> rotations, translations;
    const int flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT |
                      cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K3;
    const cv::TermCriteria until(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, 1e-12);
    const auto start = std::chrono::steady_clock::now();
    cv::calibrateCamera(object, image, {640, 480}, camera, distortion, rotations, translations,
                        flags, until);
    ms = elapsedMs(start);
    return LensModel::radial(640, 480, camera.at<double>(0, 0), distortion.at<double>(0),
                             distortion.at<double>(1));
}

void printRow(const char* who, double k1, double k2, int pictures, const LensModel& found,
              const LensModel& truth, double ms, const char* note) {
    std::vector<double> errors = testing::rayErrorsPx(found, truth);
    std::sort(errors.begin(), errors.end());
    std::printf("%6.2f %5.2f %4d  %-20s %8.2f %8.2f %+8.2f%% %7.3f %7.3f %10.0f  %s\n", k1, k2,
                pictures, who, errors[errors.size() / 2], errors.back(),
                100.0 * (found.fx - kFocalPx) / kFocalPx, found.k1, found.k2, ms, note);
    std::fflush(stdout);  // cv::calibrateCamera's rows take minutes
}

}  // namespace

void printLensCalibrationTable(bool withOpenCv) {
    std::printf("\nLens sets at %.0f px, the tracker's corners, cards reaching the edges:\n",
                kFocalPx);
    std::printf("%6s %5s %4s  %-20s %8s %8s %9s %7s %7s %10s\n", "k1", "k2", "pics", "calibration",
                "ray med", "ray max", "f error", "k1", "k2", "ms");
    const struct {
        double k1, k2;
        int pictures;
    } sets[] = {{-0.1, 0.0, 30},   {-0.25, 0.08, 20}, {-0.25, 0.08, 30}, {-0.25, 0.08, 40},
                {-0.35, 0.12, 40}, {0.1, 0.0, 30},    {0.0, 0.0, 30}};
    for (const auto& s : sets) {
        const LensModel truth = LensModel::radial(640, 480, kFocalPx, s.k1, s.k2);
        const std::vector<PictureCards> pictures = trackedLensSet(truth, s.pictures, 7);
        const auto start = std::chrono::steady_clock::now();
        const calibrate::Calibration c = calibrate::calibrateFocal(pictures, {640, 480});
        const double ms = elapsedMs(start);
        const LensModel ours = LensModel::radial(640, 480, c.focalAtPicturePx, c.k1, c.k2);
        printRow("quorvex-calibrate", s.k1, s.k2, s.pictures, ours, truth, ms,
                 c.outcome != calibrate::Outcome::Calibrated ? "refused"
                 : c.lensMeasured                            ? ""
                                                             : "focal length alone");
        if (withOpenCv) {
            double cvMs = 0.0;
            const LensModel cv = openCvLens(pictures, cvMs);
            printRow("cv::calibrateCamera", s.k1, s.k2, s.pictures, cv, truth, cvMs, "");
        }
    }
}

void printLensOverlayTable() {
    const double k1 = -0.25, k2 = 0.08;
    const LensModel lens = LensModel::radial(640, 480, kFocalPx, k1, k2);
    std::printf("\nThe table through a webcam's lens (k1 %.2f, k2 %.2f, %.0f px):\n", k1, k2,
                kFocalPx);
    std::printf("%-18s %-10s %10s %10s %12s\n", "table card", "lens", "rot deg", "pos mm",
                "overlay px");
    const struct {
        const char* where;
        float dx, dy;
    } shifts[] = {{"middle", 0.0f, 0.0f},
                  {"left edge", -0.17f, 0.0f},
                  {"far right", 0.16f, 0.11f},
                  {"near left", -0.14f, -0.06f}};
    // The table's far parts: its far corners and far bumper area, a little
    // above the card (table frame, metres).
    const Vector3 far[] = {{-0.12f, 0.16f, 0.02f},
                           {0.12f, 0.16f, 0.02f},
                           {0.0f, 0.12f, 0.03f},
                           {-0.08f, 0.08f, 0.02f},
                           {0.08f, 0.08f, 0.02f}};
    for (const auto& s : shifts) {
        VirtualDesk desk(gameCardEntries(), false);
        desk.setLens(k1, k2);
        for (const MarkerFileEntry& card : gameCardEntries()) {
            desk.setCardShift(card.code, s.dx, s.dy);
        }
        desk.setTime(0.0);
        const cv::Mat& frame = desk.grabFrame();
        MarkerPose truth;
        if (!desk.cardPose(kTableMarkerCode, truth)) {
            continue;
        }
        for (bool withLens : {false, true}) {
            MarkerTracker tracker;
            tracker.setFollowedCode(kTableMarkerCode);
            tracker.setMarkerConfig(gameCardEntries());
            if (withLens) {
                tracker.setLens(lens);
            }
            tracker.processFrame(frame);
            MarkerPose seen;
            if (!tracker.getPose(kTableMarkerCode, seen)) {
                std::printf("%-18s %-10s not found\n", s.where,
                            withLens ? "undistorted" : "ignored");
                continue;
            }
            const double dot = std::fabs(seen.q.x * truth.q.x + seen.q.y * truth.q.y +
                                         seen.q.z * truth.q.z + seen.q.w * truth.q.w);
            const double rotation = 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / CV_PI;
            const double position = 1000.0 * std::sqrt(std::pow(seen.t.x - truth.t.x, 2) +
                                                       std::pow(seen.t.y - truth.t.y, 2) +
                                                       std::pow(seen.t.z - truth.t.z, 2));
            std::vector<double> overlay;
            const auto place = [](const MarkerPose& pose, const Vector3& p) {
                const Vector3 r = rotateVector(pose.q, p);
                return Vector3{r.x + pose.t.x, r.y + pose.t.y, r.z + pose.t.z};
            };
            for (const Vector3& p : far) {
                const Vector3 atTrue = place(truth, p);
                const Vector3 atSeen = place(seen, p);
                cv::Point2f drawn, belongs;
                CameraModel camera;
                if (!projectToPixel(atSeen, frame.size(), drawn, camera) ||
                    !projectToPixel(atTrue, frame.size(), belongs, camera)) {
                    continue;
                }
                // Drawn over the picture as it comes, a point belongs where
                // the lens shows it; over the straightened picture, where the
                // pinhole does.
                const cv::Point2d where =
                    withLens ? cv::Point2d(belongs) : lens.rawFromPinhole(belongs, kFocalPx);
                overlay.push_back(cv::norm(cv::Point2d(drawn) - where));
            }
            std::sort(overlay.begin(), overlay.end());
            std::printf("%-18s %-10s %10.2f %10.1f %12.2f\n", s.where,
                        withLens ? "undistorted" : "ignored", rotation, position,
                        overlay.empty() ? NAN : overlay[overlay.size() / 2]);
            std::fflush(stdout);
        }
    }
}

}  // namespace quorvex::bench
