#include "calibration/calibration.h"

#include "calibration/bent_edges.h"
#include "calibration/joint_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "pose/lens_model.h"

namespace quorvex::calibrate {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDesignedWidthPx = 640;  // --focal is given for this picture width
// A view whose reprojection error is this many times the median (and above
// kOutlierFloorPx) is taken for a misread card and dropped.
constexpr double kOutlierFactor = 4.0;
constexpr double kOutlierFloorPx = 1.0;
// A card's side that the fitted lens bends by more than this (pixels of a
// 640-pixel-wide picture, at the side's middle from the line through its
// ends) is read too poorly by the tracker to measure the lens with.
constexpr double kMaxEdgeBendingPx = 3.0;

// The homography from the unit square (corners (-1/2, 1/2), (-1/2, -1/2),
// (1/2, -1/2), (1/2, 1/2), the model corner order) onto the corners in
// centred pixels divided by the picture width; scaled to unit norm. The
// normalisation keeps every view's equations of the same weight.
cv::Matx33d unitHomography(const CardView& view, cv::Size size) {
    const cv::Point2f square[4] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    cv::Point2f image[4];
    const float scale = 1.0f / static_cast<float>(size.width);
    for (int k = 0; k < 4; ++k) {
        image[k] = cv::Point2f((view.corners[k].x - 0.5f * size.width) * scale,
                               (view.corners[k].y - 0.5f * size.height) * scale);
    }
    cv::Matx33d h = cv::getPerspectiveTransform(square, image);
    const double n = cv::norm(h);
    return n > 0 && std::isfinite(n) ? h * (1.0 / n) : cv::Matx33d::zeros();
}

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
    return !(std::fabs(area) > 1.0) || !(view.edgeLength > 0.0f);
}

// The closed form's sums over each view's two constraints on 1 / f^2:
// h1' W h2 = 0 and h1' W h1 = h2' W h2 with W = diag(x, x, 1),
// x = (width / f)^2; both are a x + b = 0.
struct FocalSums {
    double aa = 0.0, ab = 0.0;

    void add(const cv::Matx33d& h) {
        const double a[2] = {
            h(0, 0) * h(0, 1) + h(1, 0) * h(1, 1),
            h(0, 0) * h(0, 0) + h(1, 0) * h(1, 0) - h(0, 1) * h(0, 1) - h(1, 1) * h(1, 1)};
        const double b[2] = {h(2, 0) * h(2, 1), h(2, 0) * h(2, 0) - h(2, 1) * h(2, 1)};
        for (int i = 0; i < 2; ++i) {
            aa += a[i] * a[i];
            ab += a[i] * b[i];
        }
    }

    // The least-squares focal length (pixels), 0 when the sums give none.
    double focalPx(cv::Size size) const {
        if (!(aa > 0.0)) {
            return 0.0;
        }
        const double x = -ab / aa;
        if (!(x > 0.0) || !std::isfinite(x)) {
            return 0.0;
        }
        return size.width / std::sqrt(x);
    }
};

// The tilt (degrees) of the card whose unit homography is h, for a focal
// length of `focal` picture widths.
double tiltDegrees(const cv::Matx33d& h, double focal) {
    const cv::Vec3d r1 = cv::normalize(cv::Vec3d(h(0, 0) / focal, h(1, 0) / focal, h(2, 0)));
    const cv::Vec3d r2 = cv::normalize(cv::Vec3d(h(0, 1) / focal, h(1, 1) / focal, h(2, 1)));
    const cv::Vec3d normal = r1.cross(r2);
    const double length = cv::norm(normal);
    if (!(length > 0.0)) {
        return 0.0;
    }
    return std::acos(std::min(1.0, std::fabs(normal[2]) / length)) * 180.0 / kPi;
}

struct Indexed {
    CardView view;
    int picture;
};

std::vector<CardView> cardsOf(const std::vector<Indexed>& views) {
    std::vector<CardView> cards;
    for (const Indexed& v : views) {
        cards.push_back(v.view);
    }
    return cards;
}

// Whether two pictures show every card at the same place (within tolerance
// pixels at every corner).
bool sameView(const PictureCards& a, const PictureCards& b, double tolerancePx) {
    if (a.size() != b.size() || a.empty()) {
        return false;
    }
    for (const CardView& card : a) {
        const bool matched = std::any_of(b.begin(), b.end(), [&](const CardView& other) {
            for (int k = 0; k < 4; ++k) {
                if (!(cv::norm(card.corners[k] - other.corners[k]) <= tolerancePx)) {
                    return false;
                }
            }
            return true;
        });
        if (!matched) {
            return false;
        }
    }
    return true;
}

// The pictures, each view of the desk once: a picture showing the cards
// where an earlier one did is left out.
std::vector<PictureCards> distinctViews(const std::vector<PictureCards>& pictures, cv::Size size) {
    std::vector<PictureCards> distinct;
    for (const PictureCards& cards : pictures) {
        if (!repeatsAView(cards, distinct, size)) {
            distinct.push_back(cards);
        }
    }
    return distinct;
}

// The lens's bending (pixels) at the corner of the middle 90 % of the
// picture, and its standard deviation, from the fitted k1 and k2 and their
// covariance. The cards never reach farther: a card must lie whole in the
// picture. The bending is taken at the corner's undistorted radius, where the
// lens puts it: a barrel lens shows a wider field there than a pinhole, a
// pincushion lens a narrower one.
void cornerBending(const JointFit& fit, cv::Size size, double& bendingPx, double& sdPx) {
    constexpr double kMiddleShare = 0.9;
    const double f = fit.focalPx[0];
    const double seen = 0.5 * kMiddleShare * std::hypot(size.width, size.height) / f;
    const LensModel lens = LensModel::radial(size.width, size.height, f, fit.k1, fit.k2);
    const double r = cv::norm(lens.undistortNormalised({seen, 0.0}));
    const double g1 = f * r * r * r, g2 = f * r * r * r * r * r;
    bendingPx = g1 * fit.k1 + g2 * fit.k2;
    const double variance = g1 * g1 * fit.k1Sd * fit.k1Sd + g2 * g2 * fit.k2Sd * fit.k2Sd +
                            2.0 * g1 * g2 * fit.k1k2Covariance;
    sdPx = std::sqrt(std::max(0.0, variance));
}

bool lensPinnedDown(const JointFit& fit, cv::Size size) {
    double bending = 0.0, sd = 0.0;
    cornerBending(fit, size, bending, sd);
    return fit.converged && std::isfinite(bending) && sd <= kMaxLensCornerSdPx;
}

// The principal point is fitted when the views pin it down off the centre
// (kMaxPrincipalSdPx, kCentredPrincipalPx, kPrincipalSignificance); else it
// stays at the picture's centre.
bool principalOffCentre(const JointFit& fit, cv::Size size) {
    const double scale = static_cast<double>(size.width) / kDesignedWidthPx;
    const double dx = fit.cx - 0.5 * size.width, dy = fit.cy - 0.5 * size.height;
    const bool pinned = fit.converged && fit.principalFitted &&
                        fit.cxSd <= kMaxPrincipalSdPx * scale &&
                        fit.cySd <= kMaxPrincipalSdPx * scale;
    return pinned && std::hypot(dx, dy) > kCentredPrincipalPx * scale &&
           (std::fabs(dx) > kPrincipalSignificance * fit.cxSd ||
            std::fabs(dy) > kPrincipalSignificance * fit.cySd);
}

bool lensIsStraight(const JointFit& fit, cv::Size size) {
    double bending = 0.0, sd = 0.0;
    cornerBending(fit, size, bending, sd);
    return std::fabs(bending) < std::max(kStraightLensPx, 2.0 * sd);
}

// The tracker's corners of a card through a lens are off by what its lines
// through the bent edges make of them; with the lens fitted, that bias is
// taken off the corners and the fit made again, a few times (each round
// shrinks what is left of it by about the lens's own error).
constexpr int kBentEdgeRounds = 3;
// Where the lens fit starts k1 from (k2 from 0): none, a webcam's, a wide one's.
constexpr double kLensStartsK1[] = {0.0, -0.2, -0.4};

// The principal point as the next fit takes it: where `fit` has it, moved
// by that fit too when `free`.
Principal principalOf(const JointFit& fit, bool free) {
    return Principal{fit.cx, fit.cy, free};
}

void refineForBentEdges(const std::vector<Indexed>& views, cv::Size size, JointFit& fit) {
    const std::vector<CardView> found = cardsOf(views);
    if (std::all_of(found.begin(), found.end(),
                    [](const CardView& v) { return !v.sidePoints.empty(); })) {
        return;  // fitted by their sides' points, not by the corners
    }
    for (int round = 0; round < kBentEdgeRounds; ++round) {
        // Each round starts every view from its best pose through the lens
        // of the round before: a view far in a strong lens's corner, started
        // through no lens, may settle in the wrong one of its two poses.
        const JointFit again =
            fitJointly(straightenedCorners(found, fit), size, fit.focalPx[0], false, true, fit.k1,
                       fit.k2, principalOf(fit, fit.principalFitted));
        if (!again.converged) {
            return;
        }
        fit = again;
    }
}

// The lens fitted from the pinhole `fit`: each of kLensStartsK1 fitted twice,
// the second time with every view started through the lens of the first (a
// view far in a strong lens's corner, started through no lens, may settle in
// the wrong one of its two poses, and the fit with it); the start that ends
// lowest. `freePrincipal` fits the principal point too.
JointFit fittedLens(const std::vector<CardView>& views, cv::Size size, const JointFit& fit,
                    bool freePrincipal) {
    JointFit best;
    for (double k1Start : kLensStartsK1) {
        const JointFit first = fitJointly(views, size, fit.focalPx[0], false, true, k1Start, 0.0,
                                          principalOf(fit, freePrincipal));
        if (!first.converged) {
            continue;
        }
        const JointFit again = fitJointly(views, size, first.focalPx[0], false, true, first.k1,
                                          first.k2, principalOf(first, freePrincipal));
        const JointFit& better = again.converged && again.rmsPx <= first.rmsPx ? again : first;
        if (!best.converged || better.rmsPx < best.rmsPx) {
            best = better;
        }
    }
    return best;
}

}  // namespace

bool repeatsAView(const PictureCards& cards, const std::vector<PictureCards>& earlier,
                  cv::Size pictureSize) {
    const double tolerance = kSameViewPx * pictureSize.width / kDesignedWidthPx;
    return std::any_of(earlier.begin(), earlier.end(), [&](const PictureCards& other) {
        return sameView(cards, other, tolerance);
    });
}

double closedFormFocal(const std::vector<CardView>& views, cv::Size pictureSize) {
    FocalSums sums;
    for (const CardView& view : views) {
        if (!isDegenerate(view)) {
            sums.add(unitHomography(view, pictureSize));
        }
    }
    return sums.focalPx(pictureSize);
}

double viewTiltDegrees(const CardView& view, double focalPx, cv::Size pictureSize) {
    if (isDegenerate(view) || !(focalPx > 0.0)) {
        return 0.0;
    }
    return tiltDegrees(unitHomography(view, pictureSize), focalPx / pictureSize.width);
}

ViewCount countViews(const std::vector<PictureCards>& pictures, cv::Size pictureSize) {
    // As calibrateFocal counts them: the first closed-form focal length over
    // every view found decides which are tilted.
    std::vector<cv::Matx33d> found;
    FocalSums sums;
    for (const PictureCards& cards : pictures) {
        for (const CardView& view : cards) {
            if (!isDegenerate(view)) {
                found.push_back(unitHomography(view, pictureSize));
                sums.add(found.back());
            }
        }
    }
    ViewCount count;
    count.found = static_cast<int>(found.size());
    const double first = sums.focalPx(pictureSize);
    if (first > 0.0) {
        count.tilted =
            static_cast<int>(std::count_if(found.begin(), found.end(), [&](const auto& h) {
                return tiltDegrees(h, first / pictureSize.width) >= kMinTiltDegrees;
            }));
    }
    return count;
}

Calibration calibrateFocal(const std::vector<PictureCards>& given, cv::Size pictureSize) {
    Calibration result;
    result.pictureSize = pictureSize;
    const std::vector<PictureCards> pictures = distinctViews(given, pictureSize);
    result.sameViews = static_cast<int>(given.size() - pictures.size());
    result.coverage = coverageOf(pictures, pictureSize);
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
    // little, but what it adds is weighed right there. A view the start puts
    // behind the camera spoils the fit; the tilted views alone are tried then.
    JointFit fit = fitJointly(cardsOf(found), pictureSize, second, false);
    if (!fit.converged) {
        found = tilted;
        fit = fitJointly(cardsOf(found), pictureSize, second, false);
    }
    if (!fit.converged) {
        result.outcome = Outcome::TooFrontal;
        return result;
    }
    // The lens next, from the pinhole's focal length; kept when the views pin
    // it down.
    bool lens = false;
    JointFit withLens = fittedLens(cardsOf(found), pictureSize, fit, false);
    if (!lensPinnedDown(withLens, pictureSize)) {
        // Read along the cards' whole sides, a lens seen round a principal
        // point off the centre fits a centred one too badly to be pinned
        // down: the point is freed with it, and kept if the views pin it
        // down off the centre.
        const JointFit freed = fittedLens(cardsOf(found), pictureSize, fit, true);
        if (lensPinnedDown(freed, pictureSize) && principalOffCentre(freed, pictureSize)) {
            withLens = freed;
        }
    }
    if (lensPinnedDown(withLens, pictureSize)) {
        fit = withLens;
        lens = true;
        // Cards whose edges the lens bends far from straight were read
        // poorly: the tracker's lines through their sides miss the corners
        // by more than the bias taken off them.
        const std::vector<double> bent = edgeBendingPx(cardsOf(found), fit);
        const double limit = kMaxEdgeBendingPx * pictureSize.width / kDesignedWidthPx;
        std::vector<Indexed> straighter;
        for (size_t i = 0; i < found.size(); ++i) {
            if (bent[i] <= limit) {
                straighter.push_back(found[i]);
            }
        }
        if (straighter.size() < found.size() &&
            static_cast<int>(straighter.size()) >= kMinTiltedViews) {
            const JointFit again =
                fitJointly(cardsOf(straighter), pictureSize, fit.focalPx[0], false, true, fit.k1,
                           fit.k2, principalOf(fit, fit.principalFitted));
            if (again.converged && lensPinnedDown(again, pictureSize)) {
                fit = again;
                found = straighter;
            }
        }
        refineForBentEdges(found, pictureSize, fit);
    }
    // The principal point, from where the camera so far puts the corners;
    // kept when the views pin it down off the centre, and the lens's
    // correction of the corners made again around it.
    {
        const std::vector<CardView> views =
            lens ? straightenedCorners(cardsOf(found), fit) : cardsOf(found);
        const JointFit free = fitJointly(views, pictureSize, fit.focalPx[0], false, lens, fit.k1,
                                         fit.k2, principalOf(fit, true));
        if (principalOffCentre(free, pictureSize)) {
            fit = free;
            if (lens) {
                refineForBentEdges(found, pictureSize, fit);
            }
        }
    }
    // Misread cards (a wrong corner, a card half hidden) stand out by their
    // reprojection error; drop them once and refine again.
    std::vector<double> sorted = fit.viewRmsPx;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double limit = std::max(kOutlierFloorPx, kOutlierFactor * sorted[sorted.size() / 2]);
    std::vector<Indexed> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (fit.viewRmsPx[i] <= limit) {
            kept.push_back(found[i]);
        }
    }
    if (kept.size() < found.size() && static_cast<int>(kept.size()) >= kMinTiltedViews) {
        JointFit again = fitJointly(cardsOf(kept), pictureSize, fit.focalPx[0], false, lens, fit.k1,
                                    fit.k2, principalOf(fit, fit.principalFitted));
        if (lens && again.converged) {
            refineForBentEdges(kept, pictureSize, again);
        }
        if (lens && again.converged && !lensPinnedDown(again, pictureSize)) {
            lens = false;
            again = fitJointly(cardsOf(kept), pictureSize, fit.focalPx[0], false, false, 0.0, 0.0,
                               principalOf(fit, fit.principalFitted));
        }
        if (again.converged) {
            fit = again;
        } else {
            kept = found;
        }
    } else {
        kept = found;
    }
    const double toGame = static_cast<double>(kDesignedWidthPx) / pictureSize.width;
    result.focalAtPicturePx = fit.focalPx[0];
    result.focalPx = fit.focalPx[0] * toGame;
    result.focalSdPx = fit.focalSdPx[0] * toGame;
    result.rmsPx = fit.rmsPx;
    result.principalFitted = fit.principalFitted;
    result.cxPx = fit.principalFitted ? fit.cx : 0.5 * pictureSize.width;
    result.cyPx = fit.principalFitted ? fit.cy : 0.5 * pictureSize.height;
    result.cxSdPx = fit.principalFitted ? fit.cxSd : 0.0;
    result.cySdPx = fit.principalFitted ? fit.cySd : 0.0;
    result.lensAdvice = !lens;
    result.lensMeasured = lens;
    if (lens) {
        result.k1 = fit.k1;
        result.k2 = fit.k2;
        result.k1Sd = fit.k1Sd;
        result.k2Sd = fit.k2Sd;
        result.lensStraight = lensIsStraight(fit, pictureSize);
    }
    result.cards = static_cast<int>(kept.size());
    std::vector<int> used;
    for (const Indexed& v : kept) {
        used.push_back(v.picture);
    }
    std::sort(used.begin(), used.end());
    result.pictures = static_cast<int>(std::unique(used.begin(), used.end()) - used.begin());
    // Square pixels first: pictures scaled to another shape also fit the one
    // focal length badly, which would pass for an uncertain one.
    const std::vector<CardView> keptViews =
        lens ? straightenedCorners(cardsOf(kept), fit) : cardsOf(kept);
    const JointFit apart = fitJointly(keptViews, pictureSize, fit.focalPx[0], true, lens, fit.k1,
                                      fit.k2, principalOf(fit, false));
    bool aspectUnclear = false;
    if (apart.converged) {
        result.focalXPx = apart.focalPx[0] * toGame;
        result.focalYPx = apart.focalPx[1] * toGame;
        result.aspectDifferenceSdPx = apart.differenceSdPx * toGame;
        const double difference = std::fabs(apart.focalPx[0] - apart.focalPx[1]);
        const bool large = !squarePixels(apart.focalPx[0], apart.focalPx[1]);
        if (large && difference > kAspectSignificance * apart.differenceSdPx) {
            result.outcome = Outcome::Stretched;
            return result;
        }
        aspectUnclear = large;
    }
    if (!(result.focalSdPx <= kMaxRelativeSd * result.focalPx)) {
        result.outcome = Outcome::Uncertain;
        return result;
    }
    // A difference the views cannot tell from noise is no evidence of
    // stretched pictures, but they cannot vouch for square pixels either.
    if (aspectUnclear) {
        result.outcome = Outcome::AspectUnclear;
        return result;
    }
    if (result.focalPx < CameraModel::kMinFocalPx || result.focalPx > CameraModel::kMaxFocalPx) {
        result.outcome = Outcome::OutOfRange;
        return result;
    }
    // A camera file is checked when it is read; what the calibration keeps
    // must pass the same checks, or the game would refuse the file it wrote.
    if (result.lensMeasured) {
        result.lensRefusal = cameraRefusal(measuredLens(result));
        if (!result.lensRefusal.empty()) {
            result.outcome = Outcome::LensUnusable;
            return result;
        }
    }
    result.outcome = Outcome::Calibrated;
    return result;
}

Coverage coverageOf(const std::vector<PictureCards>& pictures, cv::Size size) {
    Coverage coverage{};
    if (size.width <= 0 || size.height <= 0) {
        return coverage;
    }
    for (const PictureCards& cards : pictures) {
        for (const CardView& view : cards) {
            for (const cv::Point2f& p : view.corners) {
                if (!(p.x >= 0.0f && p.x < size.width && p.y >= 0.0f && p.y < size.height)) {
                    continue;
                }
                const int column = std::min(2, static_cast<int>(3.0f * p.x / size.width));
                // Stored rows run bottom first; the grid's first row is the top.
                const int row = 2 - std::min(2, static_cast<int>(3.0f * p.y / size.height));
                ++coverage[3 * row + column];
            }
        }
    }
    return coverage;
}

int coveredCells(const Coverage& coverage) {
    return static_cast<int>(std::count_if(coverage.begin(), coverage.end(),
                                          [](int n) { return n >= kCoveredCorners; }));
}

cv::Size decidingSize(const std::vector<SizeCount>& groups) {
    const auto better = [](const SizeCount& a, const SizeCount& b) {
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

cv::Size decidingSize(const std::vector<cv::Size>& sizes,
                      const std::vector<PictureCards>& pictures) {
    std::vector<SizeCount> groups;
    for (size_t i = 0; i < sizes.size() && i < pictures.size(); ++i) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SizeCount& g) { return g.size == sizes[i]; });
        if (group == groups.end()) {
            groups.push_back({sizes[i], 0, 0});
            group = groups.end() - 1;
        }
        group->views += static_cast<int>(pictures[i].size());
        group->pictures += 1;
    }
    return decidingSize(groups);
}

LensModel measuredLens(const Calibration& c) {
    const cv::Size size = c.pictureSize;
    // A straight lens is kept as none: its k1 and k2 are noise.
    LensModel lens = LensModel::radial(size.width, size.height, c.focalAtPicturePx,
                                       c.lensStraight ? 0.0 : c.k1, c.lensStraight ? 0.0 : c.k2);
    if (c.principalFitted) {
        lens.cx = c.cxPx;
        lens.cy = c.cyPx;
    }
    return lens;
}

}  // namespace quorvex::calibrate
