/*
 * Works out a camera's focal length from the corners of square cards seen in pictures of one size.
 * calibrateFocal leads: it drops unusable views, gets a rough focal length in closed form, uses
 * that to sort out the tilted views, and estimates again from those alone. The second estimate
 * starts a joint fit over the views, which is repeated without outliers and then with separate
 * focal lengths across and up. The result carries an outcome and the numbers behind it, which
 * describe and toJson turn into text. decidingSize picks one picture size when there are several.
 */
#include "calibration.h"

#include "joint_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace quorvex::calibrate {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDesignedWidthPx = 640;  // --focal is given for this picture width
// A view whose reprojection error is this many times the median (and above
// kOutlierFloorPx) is taken for a misread card and dropped.
constexpr double kOutlierFactor = 4.0;
constexpr double kOutlierFloorPx = 1.0;

// The homography from the unit square (corners (-1/2, 1/2), (-1/2, -1/2),
// (1/2, -1/2), (1/2, 1/2), the model corner order) onto the corners in
// centred pixels divided by the picture width; scaled to unit norm. The
// normalisation keeps every view's equations of the same weight.
cv::Matx33d unitHomography(const CardView& view, cv::Size size) {
    const cv::Point2f square[4] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    cv::Point2f image[4];
    const float scale = 1.0f / static_cast<float>(size.width);
    for (int k = 0; k < 4; ++k) {
        // The optical axis is taken to pass through the picture centre. Both coordinates are
        // divided by the width, so pixels stay square: in a 640x480 picture the corner (480, 240)
        // becomes (0.25, 0).
        image[k] = cv::Point2f((view.corners[k].x - 0.5f * size.width) * scale,
                               (view.corners[k].y - 0.5f * size.height) * scale);
    }
    cv::Matx33d h = cv::getPerspectiveTransform(square, image);
    const double n = cv::norm(h);
    // A zero matrix is harmless to the callers: it adds nothing to the sums in closedFormFocal and
    // gives a tilt of 0 in viewTiltDegrees.
    return n > 0 && std::isfinite(n) ? h * (1.0 / n) : cv::Matx33d::zeros();
}

// Screens out views that cannot give a homography or a pose; the functions below run it before
// they use a view.
bool isDegenerate(const CardView& view) {
    for (const cv::Point2f& p : view.corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return true;
        }
    }
    // Twice the signed area of the quadrilateral: a collapsed card has none.
    double area = 0;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f& a = view.corners[k];
        const cv::Point2f& b = view.corners[(k + 1) % 4];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // The limit of 1 on the doubled area means half a square pixel, and the absolute value lets
    // either winding pass. The negated comparisons also reject NaN, which a plain "<=" would let
    // through.
    return !(std::fabs(area) > 1.0) || !(view.edgeLength > 0.0f);
}

// Keeps a view tied to its picture's index, so that calibrateFocal can still count the distinct
// pictures after views have been dropped.
struct Indexed {
    CardView view;
    int picture;
};

// The order is kept: entry i of a fit's viewRmsPx belongs to entry i of the list passed in here.
std::vector<CardView> cardsOf(const std::vector<Indexed>& views) {
    std::vector<CardView> cards;
    for (const Indexed& v : views) {
        cards.push_back(v.view);
    }
    return cards;
}

}  // namespace

// Solves for one x over all usable views by least squares and converts it to a focal length in
// picture pixels. A return of 0 means that the views give no estimate, and callers must test for
// it.
double closedFormFocal(const std::vector<CardView>& views, cv::Size pictureSize) {
    // Each view: h1' W h2 = 0 and h1' W h1 = h2' W h2 with W = diag(x, x, 1),
    // x = (width / f)^2; both are a x + b = 0.
    double aa = 0.0, ab = 0.0;
    for (const CardView& view : views) {
        if (isDegenerate(view)) {
            continue;
        }
        const cv::Matx33d h = unitHomography(view, pictureSize);
        // The first equation says that the card's two edge directions are perpendicular, the
        // second that they are equally long.
        const double a[2] = {
            h(0, 0) * h(0, 1) + h(1, 0) * h(1, 1),
            h(0, 0) * h(0, 0) + h(1, 0) * h(1, 0) - h(0, 1) * h(0, 1) - h(1, 1) * h(1, 1)};
        const double b[2] = {h(2, 0) * h(2, 1), h(2, 0) * h(2, 0) - h(2, 1) * h(2, 1)};
        for (int i = 0; i < 2; ++i) {
            aa += a[i] * a[i];
            ab += a[i] * b[i];
        }
    }
    // An exactly frontal view has perpendicular, equally long edges in the picture too, so its a
    // and b are all zero. With nothing but such views there is no equation left to divide by.
    if (!(aa > 0.0)) {
        return 0.0;
    }
    // This x minimises the sum of (a x + b)^2. For a width of 640, x = 0.64 gives 640 / 0.8 = 800
    // px; a negative x matches no real focal length.
    const double x = -ab / aa;
    if (!(x > 0.0) || !std::isfinite(x)) {
        return 0.0;
    }
    return pictureSize.width / std::sqrt(x);
}

// Angle between the card's normal and the optical axis, 0 for a card seen face on. Unusable input
// also gives 0, so such a view counts as frontal.
double viewTiltDegrees(const CardView& view, double focalPx, cv::Size pictureSize) {
    if (isDegenerate(view) || !(focalPx > 0.0)) {
        return 0.0;
    }
    const cv::Matx33d h = unitHomography(view, pictureSize);
    const double f = focalPx / pictureSize.width;
    // Dividing the first two rows by the focal length, in picture widths like the homography,
    // undoes the projection. The columns become the directions of the card's edges in the camera
    // frame.
    const cv::Vec3d r1 = cv::normalize(cv::Vec3d(h(0, 0) / f, h(1, 0) / f, h(2, 0)));
    const cv::Vec3d r2 = cv::normalize(cv::Vec3d(h(0, 1) / f, h(1, 1) / f, h(2, 1)));
    const cv::Vec3d normal = r1.cross(r2);
    const double length = cv::norm(normal);
    if (!(length > 0.0)) {
        return 0.0;
    }
    // The absolute value makes the normal's sign irrelevant, and the minimum keeps rounding from
    // pushing the cosine above 1, where acos gives NaN. A cosine of 0.5 means 60 degrees.
    return std::acos(std::min(1.0, std::fabs(normal[2]) / length)) * 180.0 / kPi;
}

// Each early return sets the outcome first and leaves the fields not yet computed at their initial
// values. The pictures must share pictureSize, since centre and scale are taken from it for every
// view.
Calibration calibrateFocal(const std::vector<PictureCards>& pictures, cv::Size pictureSize) {
    Calibration result;
    std::vector<Indexed> found;
    for (size_t p = 0; p < pictures.size(); ++p) {
        for (const CardView& view : pictures[p]) {
            if (!isDegenerate(view)) {
                found.push_back({view, static_cast<int>(p)});
            }
        }
    }
    result.cardsFound = static_cast<int>(found.size());
    if (found.empty()) {
        result.outcome = Outcome::NoCardFound;
        return result;
    }
    if (result.cardsFound < kMinCardViews) {
        result.outcome = Outcome::TooFewViews;
        return result;
    }
    // The first estimate decides which views are tilted enough; the tilted
    // ones alone give the second.
    const double first = closedFormFocal(cardsOf(found), pictureSize);
    std::vector<Indexed> tilted;
    for (const Indexed& v : found) {
        // Without a first estimate no view counts as tilted, so the run ends as TooFrontal with
        // every card reported as frontal.
        if (first > 0.0 && viewTiltDegrees(v.view, first, pictureSize) >= kMinTiltDegrees) {
            tilted.push_back(v);
        }
    }
    result.frontalCards = result.cardsFound - static_cast<int>(tilted.size());
    const double second = closedFormFocal(cardsOf(tilted), pictureSize);
    if (static_cast<int>(tilted.size()) < kMinTiltedViews || !(second > 0.0)) {
        result.outcome = Outcome::TooFrontal;
        return result;
    }
    // Every view found takes part in the joint fit: a frontal view adds
    // little, but what it adds is weighed right there.
    std::vector<CardView> views = cardsOf(found);
    JointFit fit = fitJointly(views, pictureSize, second, false);
    // One view whose starting pose puts a corner behind the camera stops the whole fit, so the
    // tilted views get a try of their own. found must shrink along with them, because it is
    // indexed in step with fit.viewRmsPx below.
    if (!fit.converged) {
        views = cardsOf(tilted);
        found = tilted;
        fit = fitJointly(views, pictureSize, second, false);
    }
    if (!fit.converged) {
        result.outcome = Outcome::TooFrontal;
        return result;
    }
    // Misread cards (a wrong corner, a card half hidden) stand out by their
    // reprojection error; drop them once and refine again.
    std::vector<double> sorted = fit.viewRmsPx;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    // The floor keeps a very good fit from losing sound views: a median of 0.2 px would set the
    // limit at 0.8, and the floor lifts it to 1. A median of 0.5 px gives 2.
    const double limit = std::max(kOutlierFloorPx, kOutlierFactor * sorted[sorted.size() / 2]);
    std::vector<Indexed> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (fit.viewRmsPx[i] <= limit) {
            kept.push_back(found[i]);
        }
    }
    // Dropping views must leave enough for a fit. Where the first fit stands, kept goes back to
    // found, so that the counts reported below describe the views really used.
    if (kept.size() < found.size() && static_cast<int>(kept.size()) >= kMinTiltedViews) {
        const JointFit again = fitJointly(cardsOf(kept), pictureSize, fit.focalPx[0], false);
        if (again.converged) {
            fit = again;
        } else {
            kept = found;
        }
    } else {
        kept = found;
    }
    // Focal length scales with picture width: 1200 px in a picture 1280 wide becomes 600 px at
    // 640.
    const double toGame = static_cast<double>(kDesignedWidthPx) / pictureSize.width;
    result.focalAtPicturePx = fit.focalPx[0];
    result.focalPx = fit.focalPx[0] * toGame;
    result.focalSdPx = fit.focalSdPx[0] * toGame;
    result.rmsPx = fit.rmsPx;
    result.cards = static_cast<int>(kept.size());
    std::vector<int> used;
    for (const Indexed& v : kept) {
        used.push_back(v.picture);
    }
    // std::unique removes only neighbouring duplicates, hence the sort: pictures 2, 0, 2 become 0,
    // 2 and count as two.
    std::sort(used.begin(), used.end());
    result.pictures = static_cast<int>(std::unique(used.begin(), used.end()) - used.begin());
    // Square pixels first: pictures scaled to another shape also fit the one
    // focal length badly, which would pass for an uncertain one.
    const JointFit apart = fitJointly(cardsOf(kept), pictureSize, fit.focalPx[0], true);
    if (apart.converged) {
        result.focalXPx = apart.focalPx[0] * toGame;
        result.focalYPx = apart.focalPx[1] * toGame;
        const double difference = std::fabs(apart.focalPx[0] - apart.focalPx[1]);
        // The difference is measured against the mean of the two: 600 and 630 px are 30 apart on
        // 615, about 4.9 %.
        if (difference > kMaxAspectDifference * 0.5 * (apart.focalPx[0] + apart.focalPx[1])) {
            // A difference the views cannot tell from noise is no evidence
            // of stretched pictures, but the focal length is not pinned down.
            result.outcome = difference > kAspectSignificance * apart.differenceSdPx
                                 ? Outcome::Stretched
                                 : Outcome::Uncertain;
            return result;
        }
    }
    // Written as a negation so that a NaN or infinite error also counts as uncertain.
    if (!(result.focalSdPx <= kMaxRelativeSd * result.focalPx)) {
        result.outcome = Outcome::Uncertain;
        return result;
    }
    // The limits apply to the focal length at the game's width, not at the picture's own.
    if (result.focalPx < kMinGameFocalPx || result.focalPx > kMaxGameFocalPx) {
        result.outcome = Outcome::OutOfRange;
        return result;
    }
    result.outcome = Outcome::Calibrated;
    return result;
}

// Groups the pictures by size and returns the size with the most card views; ties go to more
// pictures, then to the larger area. Entry i of both lists must belong to the same picture, and
// surplus entries are ignored. Without input the size is empty.
cv::Size decidingSize(const std::vector<cv::Size>& sizes,
                      const std::vector<PictureCards>& pictures) {
    struct Group {
        cv::Size size;
        int views = 0, pictures = 0;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < sizes.size() && i < pictures.size(); ++i) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.size == sizes[i]; });
        if (group == groups.end()) {
            groups.push_back({sizes[i], 0, 0});
            // push_back may move the elements, which leaves the old iterator invalid.
            group = groups.end() - 1;
        }
        group->views += static_cast<int>(pictures[i].size());
        group->pictures += 1;
    }
    // Ordered so that the better group comes first, which is why min_element finds the best. In a
    // full tie the group seen first wins.
    const auto better = [](const Group& a, const Group& b) {
        if (a.views != b.views) {
            return a.views > b.views;
        }
        if (a.pictures != b.pictures) {
            return a.pictures > b.pictures;
        }
        return a.size.area() > b.size.area();
    };
    const auto best = std::min_element(groups.begin(), groups.end(), better);
    return best == groups.end() ? cv::Size() : best->size;
}

std::string describe(const Calibration& c) {
    char line[600];
    // Each outcome needs a case that fills line, since the buffer starts uninitialised and is
    // returned after the switch.
    switch (c.outcome) {
        case Outcome::Calibrated:
            std::snprintf(line, sizeof line,
                          "focal length %.1f \u00b1 %.1f px from %d pictures, %d cards (rms %.2f "
                          "px): start the game with --focal %ld",
                          c.focalPx, c.focalSdPx, c.pictures, c.cards, c.rmsPx,
                          std::lround(c.focalPx));
            break;
        case Outcome::NoCardFound:
            std::snprintf(line, sizeof line,
                          "no card found: lay the cards of the marker file on the desk, well lit "
                          "and whole in the picture");
            break;
        case Outcome::TooFewViews:
            std::snprintf(line, sizeof line,
                          "too few views: %d card views found, at least %d are needed; take more "
                          "pictures of the cards",
                          c.cardsFound, kMinCardViews);
            break;
        case Outcome::TooFrontal:
            std::snprintf(line, sizeof line,
                          "views too frontal to tell the focal length: %d of %d card views are "
                          "tilted less than %.0f degrees; look at the desk from lower, slanted "
                          "angles",
                          c.frontalCards, c.cardsFound, kMinTiltDegrees);
            break;
        case Outcome::Uncertain:
            std::snprintf(line, sizeof line,
                          "the views do not pin the focal length down (%.1f \u00b1 %.1f px from "
                          "%d cards, more than %.0f %% uncertain): take more pictures, tilt the "
                          "camera more against the desk and bring the cards closer",
                          c.focalPx, c.focalSdPx, c.cards, 100.0 * kMaxRelativeSd);
            break;
        case Outcome::OutOfRange:
            std::snprintf(line, sizeof line,
                          "focal length %.1f \u00b1 %.1f px is outside what the game takes "
                          "(%.0f to %.0f px): check that the pictures come from the webcam "
                          "itself, neither cropped nor scaled",
                          c.focalPx, c.focalSdPx, kMinGameFocalPx, kMaxGameFocalPx);
            break;
        case Outcome::Stretched:
            std::snprintf(line, sizeof line,
                          "the pictures look stretched: the focal length across is %.1f px, up "
                          "%.1f px (%.0f %% apart, square pixels differ by at most %.0f %%); a "
                          "video scaled to another shape? take the pictures at the camera's own "
                          "size",
                          c.focalXPx, c.focalYPx,
                          200.0 * std::fabs(c.focalXPx - c.focalYPx) / (c.focalXPx + c.focalYPx),
                          100.0 * kMaxAspectDifference);
            break;
    }
    return line;
}

std::string toJson(const Calibration& c) {
    // Only finite numbers reach here: a calibration's focal length is positive
    // and its error finite (failed ones print zeros).
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    char line[240];
    std::snprintf(line, sizeof line,
                  "{\"focal_px\": %.1f, \"focal_sd_px\": %.1f, \"pictures\": %d, \"cards\": %d, "
                  "\"rms_px\": %.2f}",
                  finite(c.focalPx), finite(c.focalSdPx), c.pictures, c.cards, finite(c.rmsPx));
    return line;
}

}  // namespace quorvex::calibrate
