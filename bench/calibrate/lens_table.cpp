/*
 * Prints four tables that measure lens calibration on rendered desk views, where the true lens is
 * known. The first three render a set of pictures through a chosen lens, let the game's tracker
 * find the cards, calibrate from those and compare the result with the truth as ray errors in
 * pixels. The last one takes a lens measured in the same way and asks what it is worth in play:
 * how far the drawn table lands from where it should show. The tables share no state, so they can
 * be printed in any order, and rows are flushed as they are made.
 */
#include "lens_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <vector>

#include "aruco_reader.h"
#include "calibration/desk_views.h"
#include "calibration/tracked_views.h"
#include "cards/game_cards.h"
#include "cards/marker_list.h"
#include "pose/pose_math.h"
#include "sources/marker_renderer.h"
#include "sources/virtual_desk.h"
#include "tracking/marker_tracker.h"

namespace quorvex::bench {
namespace {

using calibrate::CardView;
using calibrate::PictureCards;

// The true focal length of the rendered sets, the base of the error percentages and the value from
// which cv::calibrateCamera starts.
constexpr double kFocalPx = 400.0;

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Gives one entry per placement, in placement order. The seed goes into the choice of placements,
// so calls with the same arguments describe the same set.
std::vector<PictureCards> trackedLensSet(const LensModel& lens, int pictures, unsigned seed) {
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    CameraModel camera;
    camera.focalPx = static_cast<float>(kFocalPx);
    std::vector<PictureCards> set;
    for (const calibrate::CameraPlacement& p : calibrate::edgeReachingPlacements(pictures, seed)) {
        // The placements are separate views and not a film, so what was followed in the last
        // picture must not steer the search in this one.
        tracker.forgetHistory();
        tracker.processFrame(
            calibrate::renderDeskView(calibrate::handLaidCards(), p, camera, nullptr, &lens));
        set.push_back(calibrate::trackedCardViews(tracker));
    }
    return set;
}

// cv::calibrateCamera with the focal length, k1 and k2 free (principal point
// at the centre, square pixels, no tangential terms, no k3).
LensModel openCvLens(const std::vector<PictureCards>& pictures, double& ms) {
    // The two lists grow together, since cv::calibrateCamera pairs object and image points view by
    // view.
    std::vector<std::vector<cv::Point3f>> object;
    std::vector<std::vector<cv::Point2f>> image;
    for (const PictureCards& cards : pictures) {
        calibrate::appendOpenCvViews(cards, object, image);
    }
    cv::Mat camera = (cv::Mat_<double>(3, 3) << kFocalPx, 0, 320.0, 0, kFocalPx, 240.0, 0, 0, 1);
    cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
    std::vector<cv::Mat> rotations, translations;
    // The intrinsic guess flag makes the matrix above the start. The fixed aspect ratio holds fx /
    // fy at its starting value of 1, so the element at (0, 0) is enough to read the focal length
    // afterwards.
    const int flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT |
                      cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K3;
    // Stops after 100 iterations or once a step changes less than 1e-12, whichever comes first.
    const cv::TermCriteria until(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, 1e-12);
    const auto start = std::chrono::steady_clock::now();
    cv::calibrateCamera(object, image, {640, 480}, camera, distortion, rotations, translations,
                        flags, until);
    // Taken right after the solver, so building the point lists is not part of the time.
    ms = elapsedMs(start);
    // OpenCV orders the coefficients k1, k2, p1, p2, k3, so the first two are the radial terms
    // wanted here.
    return LensModel::radial(640, 480, camera.at<double>(0, 0), distortion.at<double>(0),
                             distortion.at<double>(1));
}

void printRow(const char* who, double k1, double k2, int pictures, const LensModel& found,
              const LensModel& truth, double ms, const char* note) {
    // The errors are sorted so that the middle element is the median and the last the largest. The
    // list must not be empty. The focal error is signed: a found 404 px against 400 prints as
    // +1.00%.
    std::vector<double> errors = calibrate::rayErrorsPx(found, truth);
    std::sort(errors.begin(), errors.end());
    std::printf("%6.2f %5.2f %4d  %-20s %8.2f %8.2f %+8.2f%% %7.3f %7.3f %10.0f  %s\n", k1, k2,
                pictures, who, errors[errors.size() / 2], errors.back(),
                100.0 * (found.fx - kFocalPx) / kFocalPx, found.k1, found.k2, ms, note);
    std::fflush(stdout);  // cv::calibrateCamera's rows take minutes
}

// The table card's pose as the game's tracker finds it in the picture as it
// comes, through `lens` (null: none) into the pinhole of focalPx.
bool trackerPose(const cv::Mat& frame, const LensModel* lens, double focalPx, MarkerPose& pose) {
    // A tracker made for this one frame carries no history or lens over from another way of
    // reading it. Focal length and lens have to be set before processFrame, which uses them.
    MarkerTracker tracker;
    tracker.setFollowedCode(kTableMarkerCode);
    tracker.setMarkerConfig(gameCardEntries());
    tracker.setFocalLength(static_cast<float>(focalPx));
    if (lens != nullptr) {
        tracker.setLens(*lens);
    }
    tracker.processFrame(frame);
    return tracker.getPose(kTableMarkerCode, pose);
}

// The table card's pose from OpenCV's ArUco corners (sub-pixel refined) and
// cv::solvePnP given the lens's coefficients. solvePnP's camera frame, fed
// stored-frame pixels, is ours with z turned round: R = D R_cv D, t = D t_cv,
// D = diag(1, 1, -1).
bool arucoPose(ArucoReader& aruco, const cv::Mat& frame, const LensModel& lens, MarkerPose& pose) {
    // The detector reads an upright picture, while frames are stored bottom row first. The row
    // count given to results() lets it report the corners in stored-frame pixels again.
    cv::Mat upright;
    cv::flip(frame, upright, 0);
    aruco.detect(upright);
    const float h = 0.5f * gameEdge(kTableMarkerCode);
    for (const Found& f : aruco.results(frame.rows)) {
        if (f.code != kTableMarkerCode) {
            continue;
        }
        // The card lies in z = 0 about its own centre. The order is upper left, lower left, lower
        // right, upper right, and must match that of f.corners, or the pose comes out turned or
        // fails.
        const std::vector<cv::Point3f> object = {
            {-h, h, 0.0f}, {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}};
        const std::vector<cv::Point2f> image(f.corners, f.corners + 4);
        const cv::Matx33d k(lens.fx, 0.0, lens.cx, 0.0, lens.fy, lens.cy, 0.0, 0.0, 1.0);
        const cv::Mat distortion = (cv::Mat_<double>(1, 4) << lens.k1, lens.k2, 0.0, 0.0);
        cv::Mat r, t;
        // IPPE solves for flat objects such as a card and needs no starting pose. Its answer is
        // then the start for the Levenberg-Marquardt refinement, which reduces the reprojection
        // error further.
        if (!cv::solvePnP(object, image, k, distortion, r, t, false, cv::SOLVEPNP_IPPE)) {
            return false;
        }
        cv::solvePnPRefineLM(object, image, k, distortion, r, t);
        cv::Matx33d rotation;
        cv::Rodrigues(r, rotation);
        const cv::Matx33d d(1, 0, 0, 0, 1, 0, 0, 0, -1);
        // Multiplying by D on both sides flips the sign of the elements that mix z with x or y and
        // leaves the others. For the position z alone changes sign: a card 0.5 m in front of
        // OpenCV's camera has z = -0.5 here.
        pose.q = rotationToQuaternion(cv::Matx33f(d * rotation * d));
        pose.t = Vector3{static_cast<float>(t.at<double>(0)), static_cast<float>(t.at<double>(1)),
                         -static_cast<float>(t.at<double>(2))};
        return true;
    }
    return false;
}

}  // namespace

void printLensCalibrationTable(bool withOpenCv) {
    std::printf("\nLens sets at %.0f px, the tracker's corners, cards reaching the edges:\n",
                kFocalPx);
    std::printf("%6s %5s %4s  %-20s %8s %8s %9s %7s %7s %10s\n", "k1", "k2", "pics", "calibration",
                "ray med", "ray max", "f error", "k1", "k2", "ms");
    // Negative k1 pulls the edges inwards, positive k1 pushes them out, and the last set has no
    // distortion at all. For k1 -0.25 and k2 0.08, a point 320 px from the centre at 400 px focal
    // length has r = 0.8, so its factor is 1 - 0.16 + 0.033 = 0.873 and it shows at about 279 px.
    // That lens comes with 20, 30 and 40 pictures to show what more pictures bring.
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
        const LensModel ours = calibrate::measuredLens(c);
        // The first note that applies wins: a refused calibration is called that whatever else it
        // holds, and its errors are still printed. An empty note means the lens was measured with
        // the principal point left unfitted.
        printRow("quorvex-calibrate", s.k1, s.k2, s.pictures, ours, truth, ms,
                 c.outcome != calibrate::Outcome::Calibrated ? "refused"
                 : !c.lensMeasured                           ? "focal length alone"
                 : c.principalFitted                         ? "principal point fitted"
                                                             : "");
        // Both calibrations get the same tracked corners, so the rows differ by the fitting and
        // not by the detection.
        if (withOpenCv) {
            double cvMs = 0.0;
            const LensModel cv = openCvLens(pictures, cvMs);
            printRow("cv::calibrateCamera", s.k1, s.k2, s.pictures, cv, truth, cvMs, "");
        }
    }
}

void printLensSeedsTable() {
    constexpr int kPictures = 20;
    constexpr unsigned kSeeds = 8;
    std::printf(
        "\nLens sets of %d pictures at %.0f px, %u seeds each (rays over the middle 90 %%):\n",
        kPictures, kFocalPx, kSeeds);
    std::printf("%6s %5s  %-14s %14s %12s %9s %8s\n", "k1", "k2", "fitted to", "median of med",
                "largest max", "in target", "ms");
    const struct { double k1, k2; } lenses[] = {{-0.1, 0.0}, {-0.25, 0.08}, {-0.35, 0.12}};
    for (const auto& l : lenses) {
        const LensModel truth = LensModel::radial(640, 480, kFocalPx, l.k1, l.k2);
        // One tally per kind of input, each gathered over the seeds of one lens.
        struct Tally {
            std::vector<double> medians;
            double largest = 0.0, ms = 0.0;
            int inTarget = 0;
        } sides, corners;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            const std::vector<PictureCards> pictures = trackedLensSet(truth, kPictures, seed);
            // The copy keeps the same corners and loses just the side points, so a difference
            // between the two rows comes from those points.
            std::vector<PictureCards> cornersAlone = pictures;
            for (PictureCards& cards : cornersAlone) {
                for (CardView& card : cards) {
                    card.sidePoints.clear();
                }
            }
            // The address of the tally tells which input the run belongs to, here and in the
            // printing loop below.
            for (auto* run : {&sides, &corners}) {
                const auto start = std::chrono::steady_clock::now();
                const calibrate::Calibration c =
                    calibrate::calibrateFocal(run == &sides ? pictures : cornersAlone, {640, 480});
                // Each run adds an eighth of its time, so the sum over the eight seeds is already
                // the mean.
                run->ms += elapsedMs(start) / kSeeds;
                std::vector<double> errors =
                    calibrate::rayErrorsPx(calibrate::measuredLens(c), truth);
                std::sort(errors.begin(), errors.end());
                const double median = errors[errors.size() / 2];
                run->medians.push_back(median);
                run->largest = std::max(run->largest, errors.back());
                // Adds 1 when the calibration was accepted, its median ray error is at most 0.6 px
                // and its largest at most 1.2 px. A median of 0.5 with a largest of 1.3 does not
                // count.
                run->inTarget += c.outcome == calibrate::Outcome::Calibrated && median <= 0.6 &&
                                 errors.back() <= 1.2;
            }
        }
        for (auto* run : {&sides, &corners}) {
            std::sort(run->medians.begin(), run->medians.end());
            // With eight seeds this is medians[4], the fifth smallest, so the upper of the two
            // middle values.
            std::printf("%6.2f %5.2f  %-14s %14.2f %12.2f %6d/%u %8.0f\n", l.k1, l.k2,
                        run == &sides ? "side points" : "corners alone",
                        run->medians[run->medians.size() / 2], run->largest, run->inTarget, kSeeds,
                        run->ms);
            std::fflush(stdout);
        }
    }
}

void printPrincipalPointTable() {
    std::printf("\nThe principal point, lens sets at %.0f px (stored-frame pixels):\n", kFocalPx);
    std::printf("%6s %5s %4s %13s %17s %13s %8s %8s %9s %8s\n", "k1", "k2", "pics", "true point",
                "found", "sd", "err px", "ray med", "ray max", "ms");
    // dx and dy move the true principal point off the centre. Rows are stored bottom first, so a
    // dy of -9 moves it towards the bottom of the view. The last two sets leave it central, to
    // show what the fit makes of a point that has not moved.
    const struct {
        double k1, k2;
        int pictures;
        double dx, dy;
    } sets[] = {{-0.1, 0.0, 20, 14.0, -9.0},   {-0.25, 0.08, 20, 14.0, -9.0},
                {-0.35, 0.12, 20, 14.0, -9.0}, {-0.25, 0.08, 40, 14.0, -9.0},
                {-0.25, 0.08, 20, 0.0, 0.0},   {-0.25, 0.08, 40, 0.0, 0.0}};
    for (const auto& s : sets) {
        LensModel truth = LensModel::radial(640, 480, kFocalPx, s.k1, s.k2);
        // The shift goes in before the pictures are rendered, so they are made with it and the ray
        // errors are measured against it.
        truth.cx += s.dx;
        truth.cy += s.dy;
        const std::vector<PictureCards> pictures = trackedLensSet(truth, s.pictures, 7);
        const auto start = std::chrono::steady_clock::now();
        const calibrate::Calibration c = calibrate::calibrateFocal(pictures, {640, 480});
        const double ms = elapsedMs(start);
        const LensModel ours = calibrate::measuredLens(c);
        std::vector<double> errors = calibrate::rayErrorsPx(ours, truth);
        std::sort(errors.begin(), errors.end());
        char trueText[32], found[32], sd[32];
        std::snprintf(trueText, sizeof trueText, "(%.1f, %.1f)", truth.cx, truth.cy);
        // The "c " mark stands before a point that was not fitted.
        std::snprintf(found, sizeof found, "%s(%.1f, %.1f)", c.principalFitted ? "" : "c ", c.cxPx,
                      c.cyPx);
        std::snprintf(sd, sizeof sd, "(%.1f, %.1f)", c.cxSdPx, c.cySdPx);
        // The distance is also printed for a point kept at the centre. With a shift of (14, -9) it
        // is then about 16.6 px, the size of the shift itself.
        std::printf("%6.2f %5.2f %4d %13s %17s %13s %8.2f %8.2f %9.2f %8.0f%s\n", s.k1, s.k2,
                    s.pictures, trueText, found, sd,
                    std::hypot(c.cxPx - truth.cx, c.cyPx - truth.cy), errors[errors.size() / 2],
                    errors.back(), ms,
                    c.outcome != calibrate::Outcome::Calibrated ? "  refused" : "");
        std::fflush(stdout);
    }
    std::printf("(c: kept at the picture's centre)\n");
}

void printLensOverlayTable() {
    const double k1 = -0.25, k2 = 0.08;
    const LensModel lens = LensModel::radial(640, 480, kFocalPx, k1, k2);
    // The camera as quorvex-calibrate measures it from 30 pictures of the
    // cards through that lens.
    const calibrate::Calibration measuredCalibration =
        calibrate::calibrateFocal(trackedLensSet(lens, 30, 7), {640, 480});
    // This lens carries its own focal length, which the "measured" rows below use for both
    // tracking and drawing in place of the true one.
    const LensModel measured = calibrate::measuredLens(measuredCalibration);
    std::printf(
        "\nThe table through a webcam's lens (k1 %.2f, k2 %.2f, %.0f px), its camera\n"
        "measured from 30 pictures as f %.1f px, k1 %.3f, k2 %.3f:\n",
        k1, k2, kFocalPx, measured.fx, measured.k1, measured.k2);
    std::printf("%-12s %-22s %10s %10s %12s\n", "table card", "camera", "rot deg", "pos mm",
                "overlay px");
    const struct {
        const char* where;
        float dx, dy;
    } shifts[] = {{"middle", 0.0f, 0.0f},      {"left edge", -0.17f, 0.0f},
                  {"far right", 0.16f, 0.11f}, {"near left", -0.14f, -0.06f},
                  {"far left", -0.15f, 0.11f}, {"near right", 0.15f, -0.06f}};
    // The table's far parts: its far corners and far bumper area, a little
    // above the card (table frame, metres).
    const Vector3 far[] = {{-0.12f, 0.16f, 0.02f},
                           {0.12f, 0.16f, 0.02f},
                           {0.0f, 0.12f, 0.03f},
                           {-0.08f, 0.08f, 0.02f},
                           {0.08f, 0.08f, 0.02f}};
    // The values serve as indices into overall[], so a new way needs a larger array there as well
    // as an entry in ways[].
    enum class Way { Ignored, TrueLens, Measured, Aruco };
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::Ignored, "lens ignored"},
                {Way::TrueLens, "the true lens"},
                {Way::Measured, "measured"},
                {Way::Aruco, "ArUco + solvePnP"}};
    // Holds the error of each single point and not the medians of the rows, so places where more
    // points can be projected weigh more in the closing lines.
    std::vector<double> overall[4];
    ArucoReader aruco(true);
    for (const auto& s : shifts) {
        // Each place gets its own desk, so no earlier shift remains. The cards all move by the
        // same amount, which keeps their layout to each other. Lens, shifts and time must be set
        // before the frame is grabbed.
        VirtualDesk desk(gameCardEntries(), false);
        desk.setLens(k1, k2);
        for (const MarkerFileEntry& card : gameCardEntries()) {
            desk.setCardShift(card.code, s.dx, s.dy);
        }
        desk.setTime(0.0);
        const cv::Mat& frame = desk.grabFrame();
        MarkerPose truth;
        // Without a true pose there is nothing to compare with, so the place is left out of the
        // table.
        if (!desk.cardPose(kTableMarkerCode, truth)) {
            continue;
        }
        for (const auto& w : ways) {
            // The pinhole the table is drawn with, and the picture's lens as
            // the game takes it (none: drawn over the picture as it comes).
            const double focal = w.way == Way::Measured ? measured.meanFocalPx() : kFocalPx;
            // Null leaves the picture as it comes. The ArUco way shares the true lens with "the
            // true lens", so those two rows differ in how the pose is found and not in the lens.
            const LensModel* taken = w.way == Way::Ignored    ? nullptr
                                     : w.way == Way::Measured ? &measured
                                                              : &lens;
            MarkerPose seen;
            if (!(w.way == Way::Aruco ? arucoPose(aruco, frame, lens, seen)
                                      : trackerPose(frame, taken, focal, seen))) {
                std::printf("%-12s %-22s not found\n", s.where, w.name);
                continue;
            }
            // q and -q are the same rotation, so the sign of the dot product is dropped. Otherwise
            // two equal poses could read as a full turn apart.
            const double dot = std::fabs(seen.q.x * truth.q.x + seen.q.y * truth.q.y +
                                         seen.q.z * truth.q.z + seen.q.w * truth.q.w);
            // Rounding can lift the dot product of two unit quaternions just above 1, where acos
            // gives NaN, hence the cap. A dot product of 0.9999 comes to about 1.6 degrees.
            const double rotation = 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / CV_PI;
            const double position = 1000.0 * std::sqrt(std::pow(seen.t.x - truth.t.x, 2) +
                                                       std::pow(seen.t.y - truth.t.y, 2) +
                                                       std::pow(seen.t.z - truth.t.z, 2));
            std::vector<double> overlay;
            // Takes a point from the table frame to the camera frame: rotation first, then the
            // shift.
            const auto place = [](const MarkerPose& pose, const Vector3& p) {
                const Vector3 r = rotateVector(pose.q, p);
                return Vector3{r.x + pose.t.x, r.y + pose.t.y, r.z + pose.t.z};
            };
            CameraModel drawnWith, trueCamera;
            drawnWith.focalPx = static_cast<float>(focal);
            for (const Vector3& p : far) {
                cv::Point2f drawn, pinhole;
                // A point counts when it can be projected under both poses; otherwise it is
                // dropped for this way alone.
                if (!projectToPixel(place(seen, p), frame.size(), drawn, drawnWith) ||
                    !projectToPixel(place(truth, p), frame.size(), pinhole, trueCamera)) {
                    continue;
                }
                // Where the point shows in the picture as it comes, and there
                // in the picture the game shows: as it comes, or straightened
                // through the lens the game takes.
                const cv::Point2d raw = lens.rawFromPinhole(pinhole, kFocalPx);
                // With the true lens and focal length this undoes the step above, so what is left
                // is the error of the pose. With the measured lens the calibration's own error
                // comes in too. With none, the bend of the lens stays in.
                const cv::Point2d shown =
                    taken != nullptr ? taken->pinholeFromRaw(raw, focal) : raw;
                overlay.push_back(cv::norm(cv::Point2d(drawn) - shown));
            }
            std::sort(overlay.begin(), overlay.end());
            // With five points this is the third smallest. If none could be projected, NAN is
            // printed instead of reading an empty list.
            const double median = overlay.empty() ? NAN : overlay[overlay.size() / 2];
            overall[static_cast<int>(w.way)].insert(overall[static_cast<int>(w.way)].end(),
                                                    overlay.begin(), overlay.end());
            std::printf("%-12s %-22s %10.2f %10.1f %12.2f\n", s.where, w.name, rotation, position,
                        median);
            std::fflush(stdout);
        }
    }
    // The closing lines pool the points of the places where a pose was found. A way that missed a
    // place is judged on the rest, so "not found" rows must be read together with these.
    for (const auto& w : ways) {
        std::vector<double>& all = overall[static_cast<int>(w.way)];
        std::sort(all.begin(), all.end());
        std::printf("%-12s %-22s %10s %10s %12.2f  (largest %.2f)\n", "everywhere", w.name, "", "",
                    all.empty() ? NAN : all[all.size() / 2], all.empty() ? NAN : all.back());
    }
}

}  // namespace quorvex::bench
